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
