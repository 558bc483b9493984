// The page around the program: it picks the module the browser can run, passes on the address's
// seed and number of points, shows the seed of each run under the window, tells the lesson panel
// (lesson.js) of each run and, once the program has ended, its exit status and a way to start it
// again. The address is outside input: its values are only ever shown as text and read as
// numbers or flags.
(function () {
  "use strict";

  var state = document.getElementById("mcarea-state");
  var seedLine = document.getElementById("mcarea-seed");
  var warning = document.getElementById("mcarea-warning");
  var below = document.getElementById("mcarea-below");
  var screen = document.getElementById("mcarea-screen");
  var params = new URLSearchParams(window.location.search);
  var lesson = window.mcareaLesson;
  var address = lesson.readAddress(params);

  // Text from outside shown inert: each control character as its visible picture (a line
  // break as \u240a), each bidirectional control as its code, so that none reorders the line.
  function inert(text) {
    return text.replace(/[\u0000-\u001f\u007f]/g, function (c) {
      return String.fromCharCode(c === "\u007f" ? 0x2421 : 0x2400 + c.charCodeAt(0));
    }).replace(/[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, function (c) {
      return "<U+" + c.charCodeAt(0).toString(16).toUpperCase() + ">";
    });
  }
  // A seed is a decimal number 0 ... 4294967295 without sign or leading zeros, as the batch
  // front end reads --seed; anything else falls back to the clock.
  function readSeed(text) {
    if (text === null) return { seed: null };
    if (!/^(0|[1-9][0-9]{0,9})$/.test(text) || Number(text) > 4294967295) {
      var shown = inert(text.length > 40 ? text.slice(0, 40) + "\u2026" : text);
      return {
        seed: null,
        error: "The address's seed \u201c" + shown + "\u201d is not a whole number from 0 to " +
          "4294967295: each run is seeded from the clock instead.",
      };
    }
    return { seed: Number(text) };
  }

  // The browser has 128-bit vectors in WebAssembly when it accepts a module that splats one.
  function hasVectors() {
    var probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
      10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
    try {
      return WebAssembly.validate(probe);
    } catch (e) {
      return false;
    }
  }

  // Threads need shared memory, which a browser gives only to a cross-origin isolated page.
  function canShareMemory() {
    return window.crossOriginIsolated === true && typeof SharedArrayBuffer === "function";
  }

  function chooseModule() {
    if (typeof window.mcareaModule === "string") return window.mcareaModule;
    if (!hasVectors()) return "mcarea-portable";
    return canShareMemory() ? "mcarea-threads" : "mcarea";
  }

  function repeatLink(seed) {
    var query = new URLSearchParams();
    query.set("seed", String(seed));
    var edit = screen.querySelector("input");
    var text = edit ? options.mcareaEditText(edit) : "";
    if (text !== "") query.set("n", text);
    var link = document.createElement("a");
    link.href = "?" + query.toString();
    link.textContent = "repeat it";
    return link;
  }

  function showSeed(seed, fixed) {
    if (fixed) {
      seedLine.textContent = "Every run uses the seed " + seed + " from the address.";
    } else {
      seedLine.replaceChildren("The last run was seeded with " + seed + " (", repeatLink(seed), ").");
    }
  }

  // The lines under the window; the panel beside it where the screen has room, else below.
  var panelRoom = 380;
  function placeBelow(frame) {
    var box = frame.getBoundingClientRect();
    below.style.left = Math.round(box.left + window.scrollX) + "px";
    below.style.top = Math.round(box.bottom + window.scrollY + 12) + "px";
    var panel = document.getElementById("lesson");
    var right = box.right + window.scrollX + 20;
    var beside = window.innerWidth >= right + panelRoom;
    var left = beside ? right : Math.max(8, Math.round(box.left + window.scrollX));
    panel.style.left = Math.round(left) + "px";
    panel.style.top = Math.round(beside ? box.top + window.scrollY
      : below.getBoundingClientRect().bottom + window.scrollY + 12) + "px";
    panel.style.width = Math.min(560, window.innerWidth - left - 8) + "px";
  }

  // The window's accessible names and roles, which its stored definition cannot say.
  function nameTheWindow(frame) {
    var edit = frame.querySelector("input");
    if (edit) edit.setAttribute("aria-label", "N");
    var picture = frame.querySelector("canvas");
    if (picture) {
      picture.setAttribute("role", "img");
      picture.setAttribute("aria-label", "sample field");
    }
    var labels = frame.querySelectorAll(".mcarea-label");
    if (labels.length === 3) {
      labels[2].setAttribute("aria-live", "polite");
      labels[2].setAttribute("aria-atomic", "true");
      labels[2].setAttribute("aria-label", "S");
    }
  }

  // F6 moves between the window (whose Tab keeps to its own controls) and the lesson panel.
  document.addEventListener("keydown", function (event) {
    if (event.key !== "F6" || event.altKey || event.ctrlKey || event.metaKey) return;
    var frame = screen.querySelector(".mcarea-frame");
    if (!frame || document.querySelector(".mcarea-box")) return;
    event.preventDefault();
    if (frame.contains(document.activeElement)) {
      document.getElementById("lesson-n").focus();
    } else {
      frame.querySelector(".mcarea-button").focus();
    }
  });

  function ended(text) {
    lesson.ended();
    screen.replaceChildren();
    below.style.left = "";
    below.style.top = "";
    state.replaceChildren(text);
    var again = document.createElement("button");
    again.type = "button";
    again.id = "mcarea-again";
    again.textContent = "Start again";
    again.addEventListener("click", function () { window.location.reload(); });
    state.appendChild(again);
    again.focus();
  }

  // The program's end unwinds the module's stack by a throw of the runtime's own; it is how the
  // program ends, not an error of the page.
  function isProgramEnd(thrown) {
    return thrown !== null && typeof thrown === "object" && thrown.name === "ExitStatus";
  }
  window.addEventListener("error", function (event) {
    if (isProgramEnd(event.error)) event.preventDefault();
  });
  window.addEventListener("unhandledrejection", function (event) {
    if (isProgramEnd(event.reason)) event.preventDefault();
  });

  var seed = readSeed(params.get("seed"));
  if (seed.error) {
    warning.textContent = seed.error;
    warning.hidden = false;
  }
  var name = chooseModule();
  var finished = false;
  var options = {
    mcareaRoot: screen,
    // Told by the program after each run of the window: the seed it read (none when the text
    // of N was refused first) and that text.
    onRunEnded: function (used, text) {
      if (used !== null) showSeed(used, seed.seed !== null);
      lesson.windowRan(text, used);
    },
    onWindowShown: function (frame) {
      performance.mark("mcarea-window-shown");
      var n = params.get("n");
      var edit = frame.querySelector("input");
      // The text as the address gives it, a NUL or a line break too, which the edit box shows
      // as their pictures (a text box would drop the line breaks).
      if (n !== null && edit) options.mcareaSetEditText(edit, n);
      nameTheWindow(frame);
      lesson.windowShown(frame, address, seed.seed);
      placeBelow(frame);
      state.textContent = "";
      if (seed.seed !== null) {
        showSeed(seed.seed, true);
      } else {
        seedLine.textContent = "Each run is seeded from the clock; the seed it used shows here.";
      }
      // run=1: one run as soon as the window shows, as if its button were pressed.
      if (address.run) frame.querySelector(".mcarea-button").click();
    },
    onExit: function (status) {
      finished = true;
      ended("mcarea has ended with exit status " + status + ".");
    },
    onAbort: function (what) {
      if (finished) return;
      finished = true;
      ended("mcarea stopped: " + String(what) + ".");
    },
  };
  if (seed.seed !== null) options.mcareaSeed = seed.seed;
  lesson.start(options);
  window.addEventListener("resize", function () {
    var frame = screen.querySelector(".mcarea-frame");
    if (frame) placeBelow(frame);
  });
  document.documentElement.dataset.module = name;

  var script = document.createElement("script");
  script.src = name + ".js";
  script.onload = function () {
    window.createMcarea(options).catch(function (error) {
      if (!finished) ended("mcarea could not start: " + String(error) + ".");
    });
  };
  script.onerror = function () {
    ended("mcarea could not be loaded (" + name + ".js).");
  };
  document.head.appendChild(script);
})();
