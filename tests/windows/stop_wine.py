"""Ends every Wine process left in the tests' prefix."""

import os
import shutil
import sys

import wine_session

if __name__ == "__main__":
    if shutil.which("wineserver") and os.path.isdir(sys.argv[1]):
        wine_session.stop_wineserver(sys.argv[1])
