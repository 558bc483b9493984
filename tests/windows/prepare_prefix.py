"""Creates the Wine prefix that every Windows test of this run shares."""

import sys

import wine_session

if __name__ == "__main__":
    wine_session.require([])
    wine_session.prepare_prefix(sys.argv[1])
    print(f"Wine prefix ready: {sys.argv[1]}")
