// The facts the browser gives the program (src/platform/*_web.cpp declare them).
mergeInto(LibraryManager.library, {
  // The clock's milliseconds, wrapped to 32 bits, stand for the tick count.
  mcarea_page_tick_count: function () {
    return Math.floor(performance.timeOrigin + performance.now()) >>> 0;
  },

  // The decimal separator of the browser's language, as its number formatting writes 1.5, in
  // UTF-8 in memory the caller frees.
  mcarea_page_decimal_separator__deps: ["malloc"],
  mcarea_page_decimal_separator: function () {
    var point = ".";
    try {
      var parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
      for (var i = 0; i < parts.length; ++i) {
        if (parts[i].type === "decimal" && parts[i].value.length > 0) point = parts[i].value;
      }
    } catch (e) {
      point = ".";
    }
    var size = lengthBytesUTF8(point) + 1;
    var text = _malloc(size);
    if (text) stringToUTF8(point, text, size);
    return text;
  },
});
