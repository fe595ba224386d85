#!/usr/bin/env python3
"""Compiles quib.exe's resource script with MinGW-w64's windres, reads the compiled resources
back and checks what Windows will find in the executable: icon 101, the manifest (well-formed,
per-monitor DPI awareness v2, asInvoker, Windows 10 compatibility) and the version block.

Usage: check_windows_resources.py SOURCE_ROOT VERSION_TEXT [-IDIR ...]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

RESOURCES = os.path.join("runner", "resources")
# The definitions the build gives every Windows target.
DEFINES = ["-DUNICODE", "-D_UNICODE", "-DNOMINMAX", "-DWIN32_LEAN_AND_MEAN"]
WINDOWS_10_ID = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NAMESPACES = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}


def version_numbers(text):
    """'0.1.2+1' -> '0, 1, 2, 1' (a missing build number counts as 0)."""
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)(?:\+(\d+))?", text)
    if not match:
        raise ValueError(f"version text {text!r} is not MAJOR.MINOR.PATCH[+BUILD]")
    return ", ".join(part or "0" for part in match.groups())


def compiled_resources(root, includes):
    windres = os.environ.get("MINGW_WINDRES", "x86_64-w64-mingw32-windres")
    if not shutil.which(windres):
        sys.exit(f"check_windows_resources: {windres} not found; install mingw-w64 (scripts/setup.sh does)")
    with tempfile.TemporaryDirectory() as work:
        compiled = os.path.join(work, "quib.res")
        script = os.path.join(root, RESOURCES, "quib.rc")
        subprocess.run([windres, *DEFINES, *includes, "-O", "coff", "-i", script, "-o", compiled], check=True)
        return subprocess.run([windres, "-J", "coff", "-i", compiled, "-O", "rc"], check=True,
                              capture_output=True, text=True).stdout


def manifest_problems(path):
    try:
        tree = ElementTree.parse(path)
    except ElementTree.ParseError as error:
        return [f"manifest is not well-formed XML: {error}"]
    problems = []
    awareness = tree.findall(".//asm3:application/asm3:windowsSettings/ws2016:dpiAwareness", NAMESPACES)
    if [element.text for element in awareness] != ["PerMonitorV2"]:
        problems.append("manifest does not declare dpiAwareness PerMonitorV2")
    levels = tree.findall(".//asm3:trustInfo/asm3:security/asm3:requestedPrivileges/asm3:requestedExecutionLevel",
                          NAMESPACES)
    if [element.get("level") for element in levels] != ["asInvoker"]:
        problems.append("manifest does not request execution level asInvoker")
    systems = tree.findall(".//compat:compatibility/compat:application/compat:supportedOS", NAMESPACES)
    if WINDOWS_10_ID not in [element.get("Id") for element in systems]:
        problems.append("manifest lacks the Windows 10 compatibility entry")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root, version_text, includes = sys.argv[1], sys.argv[2], sys.argv[3:]
    numbers = version_numbers(version_text)
    decompiled = compiled_resources(root, includes)

    expected_lines = [
        "101 14 /* RT_GROUP_ICON */",
        "1 24 /* RT_MANIFEST */",
        f" FILEVERSION {numbers}",
        f" PRODUCTVERSION {numbers}",
        'VALUE "CompanyName", "Zarvo"',
        'VALUE "FileDescription", "quib"',
        f'VALUE "FileVersion", "{version_text}"',
        'VALUE "InternalName", "quib"',
        'VALUE "OriginalFilename", "quib.exe"',
        'VALUE "ProductName", "quib"',
        f'VALUE "ProductVersion", "{version_text}"',
    ]
    lines = [line.strip() for line in decompiled.splitlines()]
    problems = [f"compiled resources lack: {expected.strip()}" for expected in expected_lines
                if expected.strip() not in lines]
    problems += manifest_problems(os.path.join(root, RESOURCES, "quib.exe.manifest"))

    for problem in problems:
        print(f"FAIL {problem}")
    if problems:
        sys.exit(1)
    print(f"quib.rc: icon 101, manifest and version block {version_text} are in place")


if __name__ == "__main__":
    main()
