#!/usr/bin/python3
"""The page's speed in headless Chromium against mcarea-cli on the same machine: the run of
N = 2^31 - 1 points on one thread and on all cores, the time to the page's first paint and to
its window, the lesson panel's repeated runs (by default 10^4 runs of 10^4 points) from opening
its link to their histogram, and the size of each module. A benchmark, never run by the tests.

Usage: bench/web_speed.py [--site build/web/site] [--cli build/release/cli/mcarea-cli]
                          [--runs R] [--n N] [--lesson-repeat R] [--lesson-n N]
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "scripts"))
import serve_site  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

# Clicks the start button and resolves with the milliseconds until the event loop waits again
# (the run has ended and its picture and S are in the page).
RUN_SCRIPT = """
const done = arguments[arguments.length - 1];
const screen = document.getElementById('mcarea-screen');
const before = Number(screen.dataset.waits);
const start = performance.now();
document.querySelector('.mcarea-frame .mcarea-button').click();
(function poll() {
  if (Number(screen.dataset.waits) > before) {
    done([performance.now() - start, document.querySelectorAll('.mcarea-label')[2].textContent]);
  } else {
    setTimeout(poll, 1);
  }
})();
"""

LOAD_SCRIPT = """
const paint = performance.getEntriesByName('first-contentful-paint')[0];
const shown = performance.getEntriesByName('mcarea-window-shown')[0];
return [paint ? paint.startTime : null, shown ? shown.startTime : null,
        document.documentElement.dataset.module, navigator.hardwareConcurrency];
"""


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--window-size=1000,800", "--lang=en-US"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(600)
    return driver


def page_runs(driver, url, runs):
    driver.get(url)
    deadline = time.time() + 30
    while driver.execute_script("return document.getElementById('mcarea-screen').dataset.waits") is None:
        if time.time() > deadline:
            sys.exit(f"web_speed.py: the page at {url} did not start")
        time.sleep(0.05)
    load = driver.execute_script(LOAD_SCRIPT)
    times, texts = [], set()
    for _ in range(runs):
        milliseconds, text = driver.execute_async_script(RUN_SCRIPT)
        times.append(milliseconds / 1000)
        texts.add(text)
    return load, times, texts


# The milliseconds from the start of the page's navigation to the lesson panel's answer.
LESSON_SCRIPT = """
const done = arguments[arguments.length - 1];
(function poll() {
  const answered = performance.getEntriesByName('mcarea-lesson-answered')[0];
  const asked = performance.getEntriesByName('mcarea-lesson-asked')[0];
  if (answered) {
    done([answered.startTime, answered.startTime - asked.startTime,
          document.documentElement.dataset.module,
          document.getElementById('lesson-summary').textContent.split('\\n')[1]]);
  } else {
    setTimeout(poll, 5);
  }
})();
"""


def lesson_times(driver, url, runs):
    """From opening the link to the panel's answer, and from its question to its answer."""
    times, asking, module, means = [], [], None, set()
    for _ in range(runs):
        driver.get(url)
        milliseconds, asked, module, mean = driver.execute_async_script(LESSON_SCRIPT)
        times.append(milliseconds / 1000)
        asking.append(asked / 1000)
        means.add(mean)
    return module, times, asking, means


def cli_runs(cli, arguments, runs):
    times, texts = [], set()
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run([cli, *arguments], capture_output=True, text=True, check=True)
        times.append(time.perf_counter() - start)
        texts.add(done.stdout.strip())
    return times, texts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default="build/web/site")
    parser.add_argument("--cli", default="build/release/cli/mcarea-cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--n", default="2147483647")
    parser.add_argument("--lesson-repeat", default="10000")
    parser.add_argument("--lesson-n", default="10000")
    args = parser.parse_args()
    built = pathlib.Path(args.site)
    folder = tempfile.TemporaryDirectory()
    site = pathlib.Path(folder.name)
    for item in built.iterdir():
        (site / item.name).symlink_to(item.resolve())
    # The same page with the portable module named.
    index = (built / "index.html").read_text()
    forced = '<script>window.mcareaModule = "mcarea-portable";</script>\n'
    (site / "portable.html").write_text(index.replace("<script src=", forced + "<script src=", 1))
    servers = {}
    for isolated in (True, False):
        server = serve_site.make_server(site, 0, isolated)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers[isolated] = server.server_address[1]
    query = f"?seed=1&n={args.n}"
    pages = [
        ("page, one thread (128-bit kernel)", f"http://127.0.0.1:{servers[False]}/{query}"),
        ("page, one thread (portable kernel)",
         f"http://127.0.0.1:{servers[False]}/portable.html{query}"),
        ("page, worker threads", f"http://127.0.0.1:{servers[True]}/{query}"),
    ]
    rows, texts = [], set()
    driver = browser()
    try:
        for name, url in pages:
            load, times, seen = page_runs(driver, url, args.runs)
            texts |= seen
            rows.append((f"{name} [{load[2]}]", times))
            print(f"{name}: first contentful paint {load[0]:.0f} ms, window shown {load[1]:.0f} ms, "
                  f"{load[3]} cores", flush=True)
    finally:
        driver.quit()
    for name, arguments in (("mcarea-cli --threads 1", ["--threads", "1"]), ("mcarea-cli", [])):
        times, seen = cli_runs(args.cli, [*arguments, "--seed", "1", args.n], args.runs)
        texts |= seen
        rows.append((name, times))
    if len(texts) != 1:
        sys.exit(f"web_speed.py: the runs disagree: {sorted(texts)}")
    print(f"\nN = {args.n}, seed 1, S = {texts.pop()}; best and median of {args.runs} runs\n")
    print("| program | best (s) | median (s) |\n|---|---|---|")
    for name, times in rows:
        times.sort()
        print(f"| {name} | {times[0]:.3f} | {times[len(times) // 2]:.3f} |")
    lesson_query = f"?seed=1&n={args.lesson_n}&run=1&repeat={args.lesson_repeat}"
    lesson_rows, means = [], set()
    driver = browser()
    try:
        for name, url in (("lesson, one thread", f"http://127.0.0.1:{servers[False]}/{lesson_query}"),
                          ("lesson, worker threads",
                           f"http://127.0.0.1:{servers[True]}/{lesson_query}")):
            module, times, asking, seen = lesson_times(driver, url, args.runs)
            means |= seen
            lesson_rows.append((f"{name} [{module}], from opening the link", times))
            lesson_rows.append((f"{name} [{module}], from the panel's question", asking))
    finally:
        driver.quit()
    times, seen = cli_runs(args.cli, ["--seed", "1", "--repeat", args.lesson_repeat, "--stats",
                                      args.lesson_n], args.runs)
    cli_best = min(times)
    lesson_rows.append(("mcarea-cli --repeat (the whole process)", times))
    print(f"\n{args.lesson_repeat} runs of {args.lesson_n} points from seed 1 (page: {sorted(means)});"
          f" best and median of {args.runs}\n")
    print("| program | best (s) | median (s) | best / mcarea-cli's |\n|---|---|---|---|")
    for name, times in lesson_rows:
        times.sort()
        print(f"| {name} | {times[0]:.3f} | {times[len(times) // 2]:.3f} | "
              f"{times[0] / cli_best:.1f} |")
    print("\n| module | .wasm bytes |\n|---|---|")
    for wasm in sorted(built.glob("*.wasm")):
        print(f"| {wasm.stem} | {wasm.stat().st_size} |")


if __name__ == "__main__":
    main()
