// The lesson panel beside the window: the run's hits in colour, its numbers, its convergence,
// repeated runs and the dots appearing in the order they were drawn. It computes nothing of its
// own: every figure, text and pixel is the study's answer from the program's module (the texts
// are those mcarea-cli writes); the panel only draws them. The address holds the lesson: each
// of its values is only ever read as a number or a flag, and shown as text.
var mcareaLesson = (function () {
  "use strict";

  var kMostPoints = 2147483647;
  var kMostRepeats = 100000;
  var kSliderSteps = 1000;
  var kFrames = 40;
  var kPlaySeconds = 3;
  var kSvg = "http://www.w3.org/2000/svg";

  var panel = document.getElementById("lesson");
  var el = function (id) { return document.getElementById(id); };
  var slider = el("lesson-n");
  var sliderShown = el("lesson-n-shown");
  var colours = el("lesson-colours");
  var trace = el("lesson-trace");
  var repeatOn = el("lesson-repeat-on");
  var repeatCount = el("lesson-repeat");
  var status = el("lesson-status");
  var picture = el("lesson-picture");
  var running = el("lesson-running");
  var chart = el("lesson-chart");
  var histogram = el("lesson-histogram");
  var traceLink = el("lesson-trace-file");
  var estimatesLink = el("lesson-estimates-file");

  var module = null; // the program's module, once it runs
  var window_ = null; // { frame, edit, button }
  var fixedSeed = null;
  var asked = 0; // the number of the last question
  var answer = null; // the last answer: { json, pixels }
  var zoom = 1;
  var playing = null;
  var downloads = []; // object URLs to free

  // --- the address ---

  function flag(params, name) { return params.get(name) === "1"; }

  // A whole number min ... max written in plain decimal digits, else null.
  function whole(text, min, max) {
    if (text === null || !/^(0|[1-9][0-9]{0,9})$/.test(text)) return null;
    var value = Number(text);
    return value >= min && value <= max ? value : null;
  }

  function readAddress(params) {
    var repeat = whole(params.get("repeat"), 1, kMostRepeats);
    return {
      run: flag(params, "run"),
      colours: flag(params, "colours"),
      trace: flag(params, "trace"),
      play: flag(params, "play"),
      repeat: repeat,
      badRepeat: params.get("repeat") !== null && repeat === null,
    };
  }

  // The address of the lesson as the panel now shows it: copying it shares the lesson.
  function lessonQuery(seed) {
    var query = new URLSearchParams();
    if (seed !== null) query.set("seed", String(seed));
    if (window_ && window_.text() !== "") query.set("n", window_.text());
    if (colours.checked) query.set("colours", "1");
    if (trace.checked) query.set("trace", "1");
    if (repeatOn.checked) query.set("repeat", String(repeats()));
    if (ran) query.set("run", "1");
    if (playFlag) query.set("play", "1");
    return query;
  }

  var lastSeed = null;
  function followAddress() {
    var query = lessonQuery(fixedSeed !== null ? fixedSeed : lastSeed);
    var address = window.location.pathname + (query.toString() ? "?" + query.toString() : "");
    window.history.replaceState(null, "", address);
    el("lesson-link").href = address;
  }

  // --- numbers of points on the slider's log scale ---

  function pointsAt(step) {
    return Math.max(1, Math.min(kMostPoints,
      Math.round(Math.exp(step / kSliderSteps * Math.log(kMostPoints)))));
  }
  function stepOf(points) {
    if (!(points >= 1)) return 0;
    return Math.round(Math.log(Math.min(points, kMostPoints)) / Math.log(kMostPoints) * kSliderSteps);
  }
  function showSlider(given) {
    var points = given || pointsAt(Number(slider.value));
    sliderShown.textContent = String(points);
    slider.setAttribute("aria-valuetext", points + " points");
  }

  function repeats() {
    var value = whole(repeatCount.value, 1, kMostRepeats);
    return value === null ? 100 : value;
  }

  // --- asking the study ---

  function ask(n, seed, frames) {
    if (!module || typeof module.mcareaPageTask !== "function") return;
    asked += 1;
    module.mcareaLessons[asked] = {
      n: n, seed: seed, repeats: repeatOn.checked ? repeats() : 0, frames: frames,
    };
    performance.mark("mcarea-lesson-asked");
    status.textContent = "Working\u2026";
    panel.setAttribute("aria-busy", "true");
    module.mcareaPageTask(asked);
  }

  function answered(id, text, pixels) {
    delete module.mcareaLessons[id];
    if (id !== asked) return; // a newer question is on its way
    panel.setAttribute("aria-busy", "false");
    var json = JSON.parse(text);
    answer = { json: json, pixels: pixels };
    show();
    performance.mark("mcarea-lesson-answered");
    if (wantPlay && json.frames.length > 0) {
      wantPlay = false;
      play();
    }
  }

  // --- what the panel shows ---

  function put(id, text) { el(id).textContent = text === null || text === undefined ? "\u2013" : text; }

  function showNumbers(json) {
    var run = json.run;
    var figures = json.figures;
    put("lesson-N", run.N_value === null ? null : String(run.N_value));
    put("lesson-M", run.M === null ? null : String(run.M));
    put("lesson-S", run.S);
    put("lesson-se", figures.standard_error);
    put("lesson-ci", figures.ci95_low === undefined ? null
      : figures.ci95_low + " \u2026 " + figures.ci95_high);
    put("lesson-deviation", figures.deviation);
    put("lesson-seed", run.seed === null ? null : String(run.seed));
    status.textContent = run.error ? "The run failed: " + run.error.message : "";
  }

  function paint(canvas, pixels, offset) {
    var side = 200;
    var image = new ImageData(side, side);
    var data = image.data;
    for (var i = 0, j = 0; i < side * side; ++i, j += 4) {
      var colour = pixels[offset + i];
      data[j] = (colour >>> 16) & 255;
      data[j + 1] = (colour >>> 8) & 255;
      data[j + 2] = colour & 255;
      data[j + 3] = 255;
    }
    canvas.getContext("2d").putImageData(image, 0, 0);
  }

  // Each raster pixel a square of zoom x zoom device pixels: a whole number of them, never
  // smoothed, whatever the screen's scale.
  function fitPicture() {
    var ratio = window.devicePixelRatio || 1;
    var device = Math.max(1, Math.round(zoom * ratio));
    var css = 200 * device / ratio;
    picture.style.width = css + "px";
    picture.style.height = css + "px";
    // And its corner on a whole device pixel, whatever the text above it made of its place.
    picture.style.marginTop = "";
    picture.style.marginLeft = "";
    var box = picture.getBoundingClientRect();
    var snap = function (at) {
      var off = ((at + (at === box.top ? window.scrollY : window.scrollX)) * ratio) % 1;
      return off > 1e-6 ? (1 - off) / ratio : 0;
    };
    picture.style.marginTop = 6 + snap(box.top) + "px";
    picture.style.marginLeft = snap(box.left) + "px";
  }

  function setZoom(value) {
    zoom = value;
    ["1", "2", "3"].forEach(function (k) {
      el("lesson-zoom-" + k).setAttribute("aria-pressed", String(Number(k) === zoom));
    });
    fitPicture();
  }

  function download(link, text) {
    if (text === null || text === undefined) {
      link.hidden = true;
      return;
    }
    var url = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    downloads.push(url);
    link.href = url;
    link.hidden = false;
  }

  function show() {
    if (!answer) return;
    var json = answer.json;
    if (json.run === null) {
      status.textContent = "The study could not start: " + json.error.message;
      return;
    }
    downloads.forEach(function (url) { URL.revokeObjectURL(url); });
    downloads = [];
    showNumbers(json);
    el("lesson-colour-part").hidden = !colours.checked;
    fitPicture();
    if (!playing) {
      paint(picture, answer.pixels, 0);
      running.textContent = "";
    }
    el("lesson-play").disabled = json.run.error !== null || !(json.run.N_value >= 1);
    el("lesson-trace-part").hidden = !trace.checked;
    drawConvergence(chart, json);
    download(traceLink, json.trace_csv);
    var series = json.series;
    el("lesson-repeat-part").hidden = !repeatOn.checked;
    if (series) {
      drawHistogram(histogram, series, json.run.N_value, json.expected);
      el("lesson-summary").textContent = series.stats_txt;
      download(estimatesLink, series.estimates_txt);
    } else {
      histogram.replaceChildren();
      el("lesson-summary").textContent = "";
      estimatesLink.hidden = true;
    }
  }

  // --- charts (SVG; every number in them is the study's) ---

  function svg(name, attributes, parent) {
    var node = document.createElementNS(kSvg, name);
    Object.keys(attributes).forEach(function (key) { node.setAttribute(key, attributes[key]); });
    if (parent) parent.appendChild(node);
    return node;
  }
  function text(parent, x, y, content, anchor, extra) {
    var node = svg("text", Object.assign({ x: x, y: y, "text-anchor": anchor || "middle" }, extra || {}),
      parent);
    node.textContent = content;
    return node;
  }

  var W = 440, H = 250, left = 56, right = 12, top = 12, bottom = 44;

  function axes(node, xTitle, yTitle, yLow, yHigh, yTicks) {
    node.replaceChildren();
    node.setAttribute("viewBox", "0 0 " + W + " " + H);
    svg("rect", { x: left, y: top, width: W - left - right, height: H - top - bottom,
      class: "lesson-plot-area" }, node);
    var y = function (v) { return top + (H - top - bottom) * (yHigh - v) / (yHigh - yLow); };
    yTicks.forEach(function (v) {
      svg("line", { x1: left - 4, x2: left, y1: y(v), y2: y(v), class: "lesson-tick" }, node);
      text(node, left - 6, y(v) + 4, String(Number(v.toPrecision(4))), "end");
    });
    text(node, left + (W - left - right) / 2, H - 6, xTitle);
    text(node, 14, top + (H - top - bottom) / 2, yTitle, "middle",
      { transform: "rotate(-90 14 " + (top + (H - top - bottom) / 2) + ")" });
    return y;
  }

  function ticks(low, high, count) {
    var step = (high - low) / count;
    var magnitude = Math.pow(10, Math.floor(Math.log10(step)));
    step = [1, 2, 5, 10].map(function (m) { return m * magnitude; })
      .find(function (s) { return s >= step; });
    var out = [];
    for (var v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) out.push(v);
    return out;
  }

  function parseCsv(textIn) {
    var lines = textIn.trim().split("\n");
    var columns = lines[0].split(",");
    return lines.slice(1).map(function (line) {
      var values = line.split(",");
      var row = {};
      columns.forEach(function (c, i) { row[c] = Number(values[i]); });
      return row;
    });
  }

  function drawConvergence(node, json) {
    var rows = json.chart_csv ? parseCsv(json.chart_csv) : [];
    var expected = json.expected;
    var last = rows.length > 0 ? rows[rows.length - 1].n : 10;
    var xHigh = Math.max(1, Math.ceil(Math.log10(Math.max(10, last))));
    var shown = rows.filter(function (r) { return r.n >= 10 || rows.length < 4; });
    var low = expected, high = expected;
    shown.forEach(function (r) {
      low = Math.min(low, r.ci95_low, r.S);
      high = Math.max(high, r.ci95_high, r.S);
    });
    low = Math.max(0, low);
    high = Math.min(2, Math.max(high, low + 1e-3));
    var y = axes(node, "points n (log scale)", "S", low, high, ticks(low, high, 4));
    var x = function (n) { return left + (W - left - right) * Math.log10(n) / xHigh; };
    for (var d = 0; d <= xHigh; ++d) {
      svg("line", { x1: x(Math.pow(10, d)), x2: x(Math.pow(10, d)), y1: H - bottom, y2: H - bottom + 4,
        class: "lesson-tick" }, node);
      var label = text(node, x(Math.pow(10, d)), H - bottom + 16, d === 0 ? "1" : "10");
      if (d > 0) svg("tspan", { dy: "-5", "font-size": "9" }, label).textContent = String(d);
    }
    if (shown.length > 0) {
      var band = shown.map(function (r) { return x(r.n) + "," + y(r.ci95_high); })
        .concat(shown.slice().reverse().map(function (r) { return x(r.n) + "," + y(r.ci95_low); }));
      svg("polygon", { points: band.join(" "), class: "lesson-band" }, node);
      svg("polyline", { points: shown.map(function (r) { return x(r.n) + "," + y(r.S); }).join(" "),
        class: "lesson-curve" }, node);
    }
    svg("line", { x1: left, x2: W - right, y1: y(expected), y2: y(expected), class: "lesson-true" },
      node);
    text(node, W - right - 4, y(expected) - 4, "true value " + expected, "end", { class: "lesson-note" });
    node.setAttribute("aria-description", shown.length > 0
      ? "S at " + shown.length + " checkpoints from n = " + shown[0].n + " to " + last +
        ", with its 95% band and the true value " + expected
      : "no checkpoints: the run has no points");
  }

  function drawHistogram(node, series, n, expected) {
    // Where each run's S = 2M/N lies on the axis (the figures shown are the study's).
    var estimates = series.hits.map(function (m) { return 2 * m / n; });
    var summary = series.summary ? series.summary.summary : null;
    if (!summary || estimates.length === 0 || !(n >= 1)) {
      axes(node, "S", "runs", 0, 1, []);
      node.setAttribute("aria-description", "no estimates: the runs have no points");
      return;
    }
    var spread = summary.expected_sd > 0 ? summary.expected_sd : 1 / n;
    var low = Math.max(0, Math.min(summary.minimum, expected - 4 * spread));
    var high = Math.min(2, Math.max(summary.maximum, expected + 4 * spread));
    // Bins a whole number of the steps 2/n that S moves in, about thirty of them.
    var quantum = 2 / n;
    var width = Math.max(quantum, Math.ceil((high - low) / 30 / quantum) * quantum);
    var bins = Math.max(1, Math.ceil((high - low) / width + 1e-9));
    var counts = new Array(bins).fill(0);
    estimates.forEach(function (s) {
      counts[Math.min(bins - 1, Math.max(0, Math.floor((s - low) / width + 1e-9)))] += 1;
    });
    var pdf = function (s) {
      return Math.exp(-0.5 * Math.pow((s - expected) / spread, 2)) / (spread * Math.sqrt(2 * Math.PI));
    };
    var most = Math.max.apply(null, counts.concat([estimates.length * width * pdf(expected)]));
    var y = axes(node, "S of each run", "runs", 0, most * 1.1, ticks(0, most * 1.1, 4));
    var x = function (s) { return left + (W - left - right) * (s - low) / (low + bins * width - low); };
    counts.forEach(function (count, i) {
      svg("rect", { x: x(low + i * width), y: y(count), width: Math.max(0.5, x(low + width) - x(low) - 0.5),
        height: y(0) - y(count), class: "lesson-bar" }, node);
    });
    var curve = [];
    for (var k = 0; k <= 120; ++k) {
      var s = low + (bins * width) * k / 120;
      curve.push(x(s) + "," + y(estimates.length * width * pdf(s)));
    }
    svg("polyline", { points: curve.join(" "), class: "lesson-normal" }, node);
    [summary.mean - summary.standard_deviation, summary.mean, summary.mean + summary.standard_deviation]
      .forEach(function (s, i) {
        svg("line", { x1: x(s), x2: x(s), y1: top, y2: H - bottom,
          class: i === 1 ? "lesson-mean" : "lesson-sd" }, node);
      });
    ticks(low, low + bins * width, 4).forEach(function (v) {
      text(node, x(v), H - bottom + 16, String(Number(v.toPrecision(4))));
    });
    node.setAttribute("aria-description", estimates.length + " runs; mean " + summary.mean +
      ", standard deviation " + summary.standard_deviation + ", expected " + summary.expected_sd);
  }

  // --- play: the dots appear in the order the run drew them ---

  var wantPlay = false;
  function play() {
    if (!answer || answer.json.frames.length === 0) {
      wantPlay = true;
      if (lastRun) ask(lastRun.n, lastRun.seed, kFrames);
      return;
    }
    colours.checked = true;
    el("lesson-colour-part").hidden = false;
    var frames = answer.json.frames;
    var start = performance.now();
    var step = kPlaySeconds * 1000 / frames.length;
    if (playing) cancelAnimationFrame(playing);
    var shownFrame = -1;
    function tick(now) {
      var k = Math.min(frames.length - 1, Math.floor((now - start) / step));
      if (k !== shownFrame) {
        shownFrame = k;
        paint(picture, answer.pixels, 200 * 200 * (k + 1));
        running.textContent = "n = " + frames[k].n + ", S = " + frames[k].S;
      }
      if (k < frames.length - 1) {
        playing = requestAnimationFrame(tick);
      } else {
        playing = null;
        panel.dataset.played = String(Number(panel.dataset.played || 0) + 1);
      }
    }
    playing = requestAnimationFrame(tick);
  }

  // --- wiring ---

  var lastRun = null;
  var ran = false; // whether the lesson shows a run: its link then makes it (run=1)
  var playFlag = false;
  // Told by the page of each run of the window: the panel asks about the same run.
  // A run whose text of N was refused read no seed: the panel asks with the last one, and
  // shows the same refusal.
  function windowRan(n, seed) {
    if (seed !== null) lastSeed = seed;
    var used = seed !== null ? seed : fixedSeed !== null ? fixedSeed : lastSeed || 0;
    lastRun = { n: n, seed: used };
    ran = true;
    var points = whole(n, 1, kMostPoints);
    slider.value = String(stepOf(points || 1));
    showSlider(points);
    followAddress();
    ask(n, seed, wantPlay ? kFrames : 0);
  }

  function start(options) {
    module = options;
    options.mcareaLessons = {};
    options.mcareaLessonAnswered = answered;
  }

  function windowShown(frame, address, seed) {
    fixedSeed = seed;
    var edit = frame.querySelector("input");
    var button = frame.querySelector(".mcarea-button");
    window_ = {
      frame: frame, edit: edit, button: button,
      text: function () { return module.mcareaEditText(edit); },
    };
    colours.checked = address.colours;
    trace.checked = address.trace;
    repeatOn.checked = address.repeat !== null;
    if (address.repeat !== null) repeatCount.value = String(address.repeat);
    wantPlay = address.play;
    el("lesson-colour-part").hidden = !colours.checked;
    el("lesson-trace-part").hidden = !trace.checked;
    el("lesson-repeat-part").hidden = !repeatOn.checked;
    var n = whole(edit.value, 1, kMostPoints);
    slider.value = String(stepOf(n || 1000));
    showSlider(n);
    ran = address.run;
    playFlag = address.play;
    panel.hidden = false;
    followAddress();
  }

  function changed() {
    followAddress();
    show();
    if (lastRun) ask(lastRun.n, lastRun.seed, 0);
  }

  slider.addEventListener("input", function () {
    showSlider();
    if (window_) {
      module.mcareaSetEditText(window_.edit, sliderShown.textContent);
      followAddress();
    }
  });
  el("lesson-run").addEventListener("click", function () {
    if (window_) window_.button.click();
  });
  colours.addEventListener("change", function () { followAddress(); show(); fitPicture(); });
  trace.addEventListener("change", function () { followAddress(); show(); });
  repeatOn.addEventListener("change", changed);
  repeatCount.addEventListener("change", function () { if (repeatOn.checked) changed(); else followAddress(); });
  el("lesson-play").addEventListener("click", play);
  ["1", "2", "3"].forEach(function (k) {
    el("lesson-zoom-" + k).addEventListener("click", function () { setZoom(Number(k)); });
  });
  window.addEventListener("resize", fitPicture);
  el("lesson-copy").addEventListener("click", function () {
    followAddress();
    var address = window.location.href;
    var done = function () { el("lesson-copied").textContent = "The link is copied."; };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(address).then(done, function () {
        el("lesson-copied").textContent = "Copy the address: " + address;
      });
    } else {
      el("lesson-copied").textContent = "Copy the address: " + address;
    }
  });
  setZoom(1);

  return {
    readAddress: readAddress,
    start: start,
    windowShown: windowShown,
    windowRan: windowRan,
    ended: function () {
      module = null;
      el("lesson-run").disabled = true;
      el("lesson-play").disabled = true;
    },
  };
})();
