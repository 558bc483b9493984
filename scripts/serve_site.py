#!/usr/bin/env python3
"""Serves a built site on 127.0.0.1 with the two headers that make its pages cross-origin
isolated (so that the page may share memory with its worker threads).

Usage: serve_site.py SITE [--port P] [--no-isolation]
"""
import argparse
import functools
import http.server
import sys

ISOLATION_HEADERS = (
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Cross-Origin-Embedder-Policy", "require-corp"),
)


# The longest request line taken: a lesson's address may carry a long text of N (the standard
# handler refuses a line over 64 KiB with 414); the browser itself takes addresses up to 2 MiB.
MAX_REQUEST_LINE = 2 << 20


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }

    def end_headers(self):
        if self.isolated:
            for name, value in ISOLATION_HEADERS:
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def handle_one_request(self):
        """The standard handling of one request, with a longer request line allowed."""
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.requestline = self.request_version = self.command = ""
                self.send_error(414, f"the address is longer than {MAX_REQUEST_LINE} bytes")
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(501, f"Unsupported method ({self.command!r})")
                return
            method()
            self.wfile.flush()
        except TimeoutError as error:
            self.log_error("Request timed out: %r", error)
            self.close_connection = True


def make_server(site, port=0, isolated=True):
    """A server for the folder `site` on 127.0.0.1 (port 0: any free one); not yet serving."""
    handler = type("Handler", (SiteHandler,), {"isolated": isolated})
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", port), functools.partial(handler, directory=str(site)))
    server.daemon_threads = True
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--no-isolation", action="store_true",
                        help="send no isolation headers (the page then runs on one thread)")
    args = parser.parse_args()
    try:
        server = make_server(args.site, args.port, not args.no_isolation)
    except OSError as error:
        sys.exit(f"serve_site.py: cannot serve on 127.0.0.1:{args.port}: {error.strerror}")
    host, port = server.server_address[:2]
    print(f"mcarea is served at http://{host}:{port}/ (Ctrl+C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
