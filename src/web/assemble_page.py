#!/usr/bin/env python3
"""Makes the one file of the page: the template with its style, its script and
the worker (the engine's code, then worker.js) written in, and a
Content-Security-Policy that allows exactly those and no connection.

The engine is the npm package's ES module. A module worker cannot start from
a page opened from disk, so the worker is a classic script: the engine's code
without its one export, which names createEngine for worker.js.

    assemble_page.py TEMPLATE CSS SCRIPT WORKER ENGINE OUT
"""
import base64
import hashlib
import os
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main():
    template, css, script, worker, engine, out = sys.argv[1:7]
    read = lambda path: open(path, encoding="utf-8").read()
    style_text, script_text = read(css), read(script)
    export = "export default createEngine;"
    engine_text = read(engine).rstrip()
    if not engine_text.endswith(export) or engine_text.count("export ") != 1:
        sys.exit(f"assemble_page.py: the engine does not end in its one export, {export!r}")
    worker_text = engine_text[: -len(export)] + "\n" + read(worker)
    for name, text in (("style", style_text), ("script", script_text), ("worker", worker_text)):
        if "</script" in text.lower() or "</style" in text.lower():
            sys.exit(f"assemble_page.py: the {name} would end its element early")
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script_text)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {digest(style_text)}",
        "img-src 'none'",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    page = read(template)
    for key, value in (("@CSP@", policy), ("@CSS@", style_text), ("@WORKER@", worker_text),
                       ("@SCRIPT@", script_text)):
        page = page.replace(key, value, 1)
    # Written whole under another name, then put in place.
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
