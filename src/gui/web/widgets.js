// The browser's side of the web widget set: the window, its controls and the error box as page
// elements, and the queue of the user's input that the event loop waits on. The module's C++
// side is never called from here: every click or close is queued, and the event loop takes it
// when it waits next, so nothing runs inside a run or inside the error box.
var mcareaWidgets = (function () {
  "use strict";

  var kFont = "12px 'Liberation Sans', Arial, Helvetica, sans-serif";
  var kStyle = [
    ".mcarea-frame { position: absolute; box-sizing: content-box; background: #f0f0f0;",
    "  border: 1px solid #6d6d6d; box-shadow: 0 2px 10px rgba(0, 0, 0, 0.3); }",
    ".mcarea-frame, .mcarea-frame *, .mcarea-box, .mcarea-box * { font: " + kFont + ";",
    "  color: #000; }",
    ".mcarea-titlebar { display: flex; align-items: center; height: 26px; padding: 0 0 0 6px;",
    "  background: #fff; user-select: none; cursor: default; }",
    ".mcarea-titlebar img { width: 16px; height: 16px; margin-right: 6px; image-rendering: auto; }",
    ".mcarea-titlebar span { flex: 1; white-space: pre; overflow: hidden; }",
    ".mcarea-close { display: flex; align-items: center; justify-content: center; width: 40px;",
    "  height: 26px; border: 0; padding: 0; background: transparent; color: #000; }",
    ".mcarea-close:hover { background: #e81123; color: #fff !important; }",
    ".mcarea-client { position: relative; overflow: hidden; }",
    ".mcarea-client > * { position: absolute; box-sizing: border-box; margin: 0; }",
    ".mcarea-button { padding: 0 4px; border: 1px solid #adadad; border-radius: 0;",
    "  background: #e1e1e1; }",
    ".mcarea-button:hover { background: #e5f1fb; border-color: #0078d7; }",
    ".mcarea-button:focus { outline: 1px dotted #000; outline-offset: -4px;",
    "  border-color: #0078d7; }",
    ".mcarea-edit { padding: 1px 3px; border: 1px solid #7a7a7a; background: #fff;",
    "  border-radius: 0; outline: none; }",
    ".mcarea-edit:focus { border-color: #0078d7; }",
    ".mcarea-edit:focus-visible, .mcarea-button:focus-visible { box-shadow: 0 0 0 2px #0078d7; }",
    ".mcarea-label { white-space: pre; overflow: hidden; line-height: 16px; }",
    ".mcarea-image { image-rendering: pixelated; }",
    ".mcarea-measure { position: absolute; visibility: hidden; left: -10000px; top: 0;",
    "  white-space: pre; }",
    ".mcarea-overlay { position: fixed; inset: 0; z-index: 10; }",
    ".mcarea-box { position: absolute; background: #f0f0f0; border: 1px solid #6d6d6d;",
    "  box-shadow: 0 4px 16px rgba(0, 0, 0, 0.35); min-width: 220px; max-width: min(600px, 90vw); }",
    ".mcarea-box-body { display: flex; gap: 12px; padding: 20px 16px 20px 12px;",
    "  background: #fff; }",
    ".mcarea-box-icon { flex: none; }",
    ".mcarea-box-text { white-space: pre-wrap; overflow-wrap: anywhere; line-height: 16px;",
    "  max-height: calc(100vh - 140px); overflow-y: auto; }",
    ".mcarea-box-buttons { display: flex; justify-content: flex-end; gap: 8px; padding: 10px 12px; }",
    ".mcarea-box-buttons button { min-width: 75px; height: 23px; }",
  ].join("\n");

  var nextHandle = 1;
  var items = {}; // handle -> { kind, element, ... }
  var queue = []; // [kind, handle]: 1 a click, 2 a request to close, 3 a task of the page
  var waiting = null; // resolves the event loop's wait
  var modal = 0; // error boxes open
  var root = null;
  var waits = 0;
  var lastKind = 0; // of the event the loop took last
  var iconUrl = "";

  function post(kind, handle) {
    // The window takes no input while an error box is open; the page's tasks wait for it.
    if (modal > 0 && kind !== 3) return;
    queue.push([kind, handle]);
    if (waiting) {
      var wake = waiting;
      waiting = null;
      wake();
    }
  }

  // Clicks on what cannot take the focus leave the focus where it is, as on the desktop.
  function keepFocus(element) {
    element.addEventListener("mousedown", function (event) {
      if (event.target === element) event.preventDefault();
    });
  }

  function windowOf(handle) {
    var item = items[handle];
    return item && item.window ? items[item.window] : item;
  }

  function measure(text, className) {
    var probe = document.createElement("span");
    probe.className = "mcarea-measure " + className;
    probe.textContent = text;
    probe.style.font = kFont;
    (root || document.body).appendChild(probe);
    var box = probe.getBoundingClientRect();
    probe.remove();
    return [Math.ceil(box.width), Math.ceil(box.height)];
  }

  // The close box's cross, drawn so that it does not depend on the fonts at hand.
  function closeBox() {
    var close = document.createElement("button");
    close.className = "mcarea-close";
    close.tabIndex = -1;
    close.title = "Close";
    close.setAttribute("aria-label", "Close");
    var cross = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    cross.setAttribute("width", "10");
    cross.setAttribute("height", "10");
    cross.setAttribute("viewBox", "0 0 10 10");
    var path = document.createElementNS("http://www.w3.org/2000/svg", "path");
    path.setAttribute("d", "M0.5 0.5 L9.5 9.5 M9.5 0.5 L0.5 9.5");
    path.setAttribute("stroke", "currentColor");
    path.setAttribute("stroke-width", "1.2");
    cross.appendChild(path);
    close.appendChild(cross);
    close.addEventListener("mousedown", function (event) { event.preventDefault(); });
    return close;
  }

  function cycleFocus(order, event) {
    var index = order.indexOf(document.activeElement);
    var step = event.shiftKey ? -1 : 1;
    var next = index < 0 ? 0 : (index + step + order.length) % order.length;
    if (order.length > 0) order[next].focus();
  }

  // The page hands the program its tasks (the lesson panel's questions) by number.
  Module["mcareaPageTask"] = function (number) { post(3, number); };

  // Text shown inert: each control character but the carriage return (the box's line break) as
  // its visible picture, each bidirectional control as its code, so that none reorders a line.
  function inert(text) {
    return text.replace(/[\u0000-\u000c\u000e-\u001f\u007f]/g, function (c) {
      return String.fromCharCode(c === "\u007f" ? 0x2421 : 0x2400 + c.charCodeAt(0));
    }).replace(/[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, function (c) {
      return "<U+" + c.charCodeAt(0).toString(16).toUpperCase() + ">";
    });
  }

  function itemOf(element) {
    for (var handle in items) {
      if (items[handle].element === element) return items[handle];
    }
    return null;
  }

  // The page may give an edit box a text it cannot hold as typed (a line break, which a text box
  // drops): the box shows it inert and reads as that text until the user changes it.
  Module["mcareaSetEditText"] = function (element, text) {
    var item = itemOf(element);
    if (!item) return;
    // A line break's own picture too: a text box would drop it.
    element.value = inert(text).replace(/\r/g, "\u240d");
    item.given = element.value === text ? null : text;
  };
  Module["mcareaEditText"] = function (element) {
    var item = itemOf(element);
    return item && typeof item.given === "string" ? item.given : element.value;
  };

  // A window keeps its stored place, unless the screen is too narrow for it there: then it
  // goes to the left edge (a phone) and, where even that is too narrow, ends at the screen's
  // edge with its title bar and close box, cutting off only the right of its client area.
  function placeWindow(item) {
    var b = item.bounds;
    if (!b) return;
    var narrow = window.innerWidth < b[0] + b[2] + 1;
    var left = narrow ? 1 : b[0];
    item.element.style.left = left - 1 + "px";
    item.element.style.top = b[1] - 1 - 26 + "px";
    item.element.style.maxWidth = narrow ? window.innerWidth - 2 + "px" : "";
    item.element.style.overflow = narrow ? "hidden" : "";
  }

  var api = {
    start: function (iconPng) {
      if (root) return;
      root = Module["mcareaRoot"] || document.body;
      var style = document.createElement("style");
      style.textContent = kStyle;
      document.head.appendChild(style);
      // Zooming the page changes the scale: the pictures keep to whole factors of it.
      window.addEventListener("resize", function () {
        Object.keys(items).forEach(function (handle) {
          if (items[handle].kind === 4) api.fitImage(items[handle]);
          if (items[handle].kind === "window") placeWindow(items[handle]);
        });
      });
      if (iconPng) {
        iconUrl = URL.createObjectURL(new Blob([iconPng], { type: "image/png" }));
        var link = document.createElement("link");
        link.rel = "icon";
        link.href = iconUrl;
        document.head.appendChild(link);
      }
    },

    createWindow: function () {
      var frame = document.createElement("div");
      frame.className = "mcarea-frame";
      frame.style.display = "none";
      var bar = document.createElement("div");
      bar.className = "mcarea-titlebar";
      var icon = document.createElement("img");
      icon.alt = "";
      if (iconUrl) icon.src = iconUrl;
      var caption = document.createElement("span");
      var close = closeBox();
      bar.append(icon, caption, close);
      var client = document.createElement("div");
      client.className = "mcarea-client";
      frame.append(bar, client);
      root.appendChild(frame);
      var handle = nextHandle++;
      items[handle] = {
        kind: "window", element: frame, caption: caption, client: client, order: [],
        pendingFocus: null, shown: false,
      };
      keepFocus(frame);
      keepFocus(bar);
      keepFocus(client);
      close.addEventListener("click", function () { post(2, handle); });
      frame.addEventListener("keydown", function (event) {
        if (modal > 0) return;
        if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
          event.preventDefault();
          cycleFocus(items[handle].order, event);
        }
      });
      return handle;
    },

    createControl: function (windowHandle, kind) {
      var owner = items[windowHandle];
      var element;
      if (kind === 1) {
        element = document.createElement("button");
        element.type = "button";
        element.className = "mcarea-button";
      } else if (kind === 2) {
        element = document.createElement("input");
        element.type = "text";
        element.className = "mcarea-edit";
        element.spellcheck = false;
        element.autocomplete = "off";
        // What the user types replaces a text the page gave.
        element.addEventListener("input", function () { items[handle].given = null; });
      } else if (kind === 3) {
        element = document.createElement("span");
        element.className = "mcarea-label";
      } else {
        element = document.createElement("canvas");
        element.className = "mcarea-image";
        element.width = 0;
        element.height = 0;
      }
      owner.client.appendChild(element);
      var handle = nextHandle++;
      items[handle] = { kind: kind, element: element, window: windowHandle };
      if (kind === 1) {
        element.addEventListener("click", function () { post(1, handle); });
      } else if (kind !== 2) {
        keepFocus(element);
      }
      return handle;
    },

    destroy: function (handle) {
      var item = items[handle];
      if (!item) return;
      item.element.remove();
      delete items[handle];
    },

    setBounds: function (handle, left, top, width, height) {
      var item = items[handle];
      var style = item.element.style;
      if (item.kind === "window") {
        // The bounds are the client area's: the frame goes around it.
        item.bounds = [left, top, width, height];
        placeWindow(item);
        item.client.style.width = width + "px";
        item.client.style.height = height + "px";
        return;
      }
      style.left = left + "px";
      style.top = top + "px";
      if (item.kind === 4) {
        item.size = [width, height];
        api.fitImage(item);
      } else {
        style.width = width + "px";
        style.height = height + "px";
      }
    },

    // The picture shows its raster pixel for pixel; on a screen of a fractional scale the zoom
    // is rounded down to a whole number, so that no pixel is drawn wider than another.
    fitImage: function (item) {
      var size = item.size || [0, 0];
      var ratio = window.devicePixelRatio || 1;
      var zoom = Math.max(1, Math.floor(ratio)) / ratio;
      item.element.style.width = size[0] * zoom + "px";
      item.element.style.height = size[1] * zoom + "px";
    },

    setText: function (handle, text) {
      var item = items[handle];
      if (item.kind === "window") {
        item.caption.textContent = text;
        document.title = text;
      } else if (item.kind === 2) {
        item.element.value = text;
        item.given = null;
      } else if (item.kind !== 4) {
        item.element.textContent = text;
        // The button's caption is Russian ("Пуск"): said so, for a screen reader's voice.
        if (item.kind === 1) item.element.lang = /[\u0400-\u04ff]/.test(text) ? "ru" : "";
      }
    },

    text: function (handle) {
      var item = items[handle];
      if (item.kind === "window") return item.caption.textContent;
      if (item.kind === 2) {
        return typeof item.given === "string" ? item.given : item.element.value;
      }
      if (item.kind === 4) return "";
      return item.element.textContent;
    },

    // The size that fits the text: a label's text, an edit box's height in the font.
    preferredExtent: function (handle) {
      var item = items[handle];
      if (item.kind === "window") {
        return [parseInt(item.client.style.width, 10) || 0,
                parseInt(item.client.style.height, 10) || 0];
      }
      if (item.kind === 2) {
        // Measured outside the window, which may not be shown yet.
        var probe = document.createElement("input");
        probe.className = "mcarea-edit mcarea-measure";
        probe.style.font = kFont;
        probe.style.boxSizing = "border-box";
        root.appendChild(probe);
        var height = Math.ceil(probe.getBoundingClientRect().height);
        probe.remove();
        return [parseInt(item.element.style.width, 10) || 0, height];
      }
      if (item.kind === 3) return measure(item.element.textContent, "mcarea-label");
      if (item.kind === 1) return measure(item.element.textContent, "mcarea-button");
      return [0, 0];
    },

    setFocus: function (handle) {
      var item = items[handle];
      var owner = windowOf(handle);
      if (!owner.shown) {
        owner.pendingFocus = item.element;
      } else {
        item.element.focus();
      }
    },

    focused: function (handle) {
      var item = items[handle];
      var owner = windowOf(handle);
      if (item.kind === "window") return owner.shown && owner.element.contains(document.activeElement);
      if (!owner.shown) return owner.pendingFocus === item.element;
      return document.activeElement === item.element;
    },

    show: function (handle) {
      var item = items[handle];
      item.element.style.display = "";
      item.shown = true;
      if (item.pendingFocus) item.pendingFocus.focus();
      item.pendingFocus = null;
      if (typeof Module["onWindowShown"] === "function") Module["onWindowShown"](item.element);
    },

    hide: function (handle) {
      var item = items[handle];
      item.element.style.display = "none";
      item.shown = false;
    },

    setTabOrder: function (handle, handles) {
      items[handle].order = handles.map(function (h) { return items[h].element; });
    },

    // The module's UTF-8 text of `length` bytes, a NUL among them too.
    utf8: function (pointer, length) {
      return new TextDecoder().decode(HEAPU8.slice(pointer, pointer + length));
    },

    // The text as UTF-8 in memory the caller frees, its length at lengthOut.
    copyOut: function (text, lengthOut) {
      var bytes = new TextEncoder().encode(text);
      var copy = _malloc(bytes.length + 1);
      if (!copy) return 0;
      HEAPU8.set(bytes, copy);
      HEAPU8[copy + bytes.length] = 0;
      HEAP32[lengthOut >> 2] = bytes.length;
      return copy;
    },

    // 0xRRGGBB pixels, row by row, into the canvas at its raster size.
    paint: function (handle, pixels, width, height) {
      var item = items[handle];
      if (!item) return;
      var canvas = item.element;
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      if (width === 0 || height === 0) return;
      var image = new ImageData(width, height);
      var data = image.data;
      for (var i = 0, j = 0; i < pixels.length; ++i, j += 4) {
        var colour = pixels[i];
        data[j] = (colour >>> 16) & 255;
        data[j + 1] = (colour >>> 8) & 255;
        data[j + 2] = colour & 255;
        data[j + 3] = 255;
      }
      canvas.getContext("2d").putImageData(image, 0, 0);
      api.fitImage(item);
    },

    // The event loop's wait: the next click or close, packed as kind + 16 * handle.
    nextEvent: function () {
      // How often the loop has come back to wait: a run has ended when this has grown (the
      // page's own tasks are not counted).
      if (lastKind !== 3) {
        waits += 1;
        root.dataset.waits = String(waits);
      }
      return new Promise(function (resolve) {
        function take() {
          var event = queue.shift();
          lastKind = event[0];
          resolve(event[0] + 16 * event[1]);
        }
        if (queue.length > 0) {
          // Let the page paint what the last event did before the next one runs.
          setTimeout(take, 0);
        } else {
          waiting = take;
        }
      });
    },

    // The modal error box; resolves 1 for OK, 2 for every other way out.
    errorBox: function (caption, text) {
      return new Promise(function (resolve) {
        modal += 1;
        var before = document.activeElement;
        var overlay = document.createElement("div");
        overlay.className = "mcarea-overlay";
        var box = document.createElement("div");
        box.className = "mcarea-box";
        box.setAttribute("role", "alertdialog");
        box.setAttribute("aria-modal", "true");
        var bar = document.createElement("div");
        bar.className = "mcarea-titlebar";
        var title = document.createElement("span");
        title.className = "mcarea-box-caption";
        title.textContent = caption;
        title.id = "mcarea-box-caption-" + modal;
        box.setAttribute("aria-labelledby", title.id);
        var close = closeBox();
        bar.append(title, close);
        var body = document.createElement("div");
        body.className = "mcarea-box-body";
        var icon = document.createElementNS("http://www.w3.org/2000/svg", "svg");
        icon.setAttribute("class", "mcarea-box-icon");
        icon.setAttribute("width", "32");
        icon.setAttribute("height", "32");
        icon.setAttribute("viewBox", "0 0 32 32");
        icon.setAttribute("role", "img");
        icon.setAttribute("aria-label", "Error");
        var disc = document.createElementNS("http://www.w3.org/2000/svg", "circle");
        disc.setAttribute("cx", "16");
        disc.setAttribute("cy", "16");
        disc.setAttribute("r", "15");
        disc.setAttribute("fill", "#d32f2f");
        var cross = document.createElementNS("http://www.w3.org/2000/svg", "path");
        cross.setAttribute("d", "M10 10 L22 22 M22 10 L10 22");
        cross.setAttribute("stroke", "#fff");
        cross.setAttribute("stroke-width", "3");
        cross.setAttribute("stroke-linecap", "round");
        icon.append(disc, cross);
        var message = document.createElement("div");
        message.className = "mcarea-box-text";
        // The lines break at each carriage return; the text is the user's and never markup, and
        // any other control in it is shown, not obeyed.
        message.textContent = inert(text).replace(/\r/g, "\n");
        body.append(icon, message);
        var buttons = document.createElement("div");
        buttons.className = "mcarea-box-buttons";
        var ok = document.createElement("button");
        ok.type = "button";
        ok.className = "mcarea-button mcarea-box-ok";
        var letter = document.createElement("u");
        letter.textContent = "O";
        ok.append(letter, "K");
        ok.setAttribute("aria-keyshortcuts", "Alt+O");
        var cancel = document.createElement("button");
        cancel.type = "button";
        cancel.className = "mcarea-button mcarea-box-cancel";
        cancel.textContent = "Cancel";
        buttons.append(ok, cancel);
        box.append(bar, body, buttons);
        overlay.appendChild(box);
        keepFocus(overlay);
        keepFocus(box);
        keepFocus(bar);
        keepFocus(body);
        keepFocus(buttons);
        root.appendChild(overlay);
        // Centred on the page's visible part.
        var area = box.getBoundingClientRect();
        box.style.left = Math.max(0, Math.round((window.innerWidth - area.width) / 2)) + "px";
        box.style.top = Math.max(0, Math.round((window.innerHeight - area.height) / 3)) + "px";
        ok.focus();

        var done = false;
        function answer(choice) {
          if (done) return;
          done = true;
          document.removeEventListener("keydown", onKey, true);
          overlay.remove();
          modal -= 1;
          if (before && before.isConnected && typeof before.focus === "function") before.focus();
          resolve(choice);
        }
        ok.addEventListener("click", function () { answer(1); });
        cancel.addEventListener("click", function () { answer(2); });
        close.addEventListener("click", function () { answer(2); });
        // The box takes every key while it is open, wherever the focus is.
        function onKey(event) {
          if (event.key === "Escape") {
            event.preventDefault();
            answer(2);
          } else if (event.altKey && (event.code === "KeyO" || event.key === "o" || event.key === "O")) {
            event.preventDefault();
            answer(1);
          } else if (event.key === "Tab") {
            event.preventDefault();
            cycleFocus([ok, cancel], event);
          } else if (!box.contains(document.activeElement)) {
            event.preventDefault();
          }
        }
        document.addEventListener("keydown", onKey, true);
      });
    },
  };
  return api;
})();
