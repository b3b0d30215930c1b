#!/usr/bin/env python3
"""Checks that the recorder's .ts files translate every text of its sources.

    check_translations.py LUPDATE --ts FILE.ts... --include DIR... --sources FILE...

Runs lupdate over the sources into a copy of each .ts file (the committed files
are left as they are), then names every text the copy leaves without a finished
translation (a new or changed text, a translation still marked unfinished, an
empty one) and every translation whose text has left the sources (vanished or
obsolete), and whatever lupdate warns of. Status 0 when there is none, 1 otherwise, 2 when lupdate fails.
"""
import argparse
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def where(message: ET.Element) -> str:
    location = message.find('location')
    if location is None:
        return ''
    return f" ({Path(location.get('filename', '')).name}:{location.get('line', '?')})"


def problems(ts: Path, name: str) -> list:
    found = []
    for context in ET.parse(ts).getroot().iter('context'):
        context_name = context.findtext('name', '')
        for message in context.iter('message'):
            source = message.findtext('source', '')
            translation = message.find('translation')
            kind = translation.get('type', '') if translation is not None else 'unfinished'
            text = f'{name}: {context_name}: {source!r}{where(message)}'
            if kind in ('vanished', 'obsolete'):
                found.append(f'{text}: no longer in the sources (remove its translation)')
                continue
            if message.get('numerus') == 'yes' and translation is not None:
                forms = [f.text or '' for f in translation.iter('numerusform')]
                empty = not forms or any(not f.strip() for f in forms)
            else:
                empty = translation is None or not (translation.text or '').strip()
            if kind == 'unfinished':
                found.append(f'{text}: unfinished')
            elif empty:
                found.append(f'{text}: no translation')
    return found


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument('lupdate')
    parser.add_argument('--ts', nargs='+', required=True, type=Path)
    parser.add_argument('--include', nargs='*', default=[])
    parser.add_argument('--sources', nargs='+', required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix='recorder-ts-') as folder:
        copies = []
        for ts in args.ts:
            copy = Path(folder) / ts.name
            shutil.copyfile(ts, copy)
            copies.append(copy)
        command = [args.lupdate, '-silent', *[f'-I{d}' for d in args.include], *args.sources,
                   '-ts', *map(str, copies)]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f'lupdate failed (status {run.returncode}):\n{run.stdout}{run.stderr}', file=sys.stderr)
            return 2
        # A warning (a tr() lupdate cannot read, a class without Q_OBJECT) is a
        # text that would be lost or land in the wrong context.
        found = [f'lupdate: {line}' for line in run.stderr.splitlines() if line.strip()]
        for ts, copy in zip(args.ts, copies):
            found += problems(copy, ts.name)
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f'{len(found)} text(s) to see to: `cmake --build build --target update_translations` brings '
              'the .ts files up to date with the sources; then finish their unfinished texts in Qt Linguist',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
