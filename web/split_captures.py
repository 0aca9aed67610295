#!/usr/bin/env python3
"""Splits the page's module in two: what a run needs, and the capture
writers, which the page fetches after the first frame and the first
screenshot or capture calls into (Binaryen's wasm-split; the functions
split out are called through placeholders until then). MODULE is the
module as linked, with its function names (--profiling-funcs).
  split_captures.py WASM_SPLIT MODULE PRIMARY DEFERRED"""
import os
import re
import subprocess
import sys
import tempfile

# The functions that only a screenshot, a capture or a replay runs: the PNG,
# GIF and APNG writers, with libpng and giflib, the recipe they write, the files they are written to,
# and the frames a replay unpacks (zlib's inflate; its deflate packs each
# frame as it is kept for a replay, and stays).
DEFERRED = re.compile('|'.join([
    r'png_\w*', r'EGif\w*', r'GifMakeMapObject|GifFreeMapObject|GifErrorString', r'crc32\w*|crc_word|make_crc_table',
    r'inflate\w*|updatewindow|fixedtables|uncompress2?',
    r'pc::write_indexed_png\(.*', r'pc::\(anonymous namespace\)::(encode|on_png_\w+|write_to_file)\(.*',
    r'pc::GifWriter::.*', r'pc::GifRecorder::.*', r'pc::make_recorder\(.*', r'pc::CompressedFrames::get\(.*',
    r'os::AtomicFile::.*', r'pc::blown_up\(.*',
    r'pc::FileCaptures::(shoot|start|stop|save_replay|toggle|fail|note_file|complete_on_the_side)\(.*',
    r'std::__2::__function::__func<pc::FileCaptures::(save_replay|stop|start|shoot)\(.*',
    # The page's APNG writer, and the recipe's text, which a file carries.
    r'pc::ApngRecorder::.*', r'pc::\(anonymous namespace\)::(image_data|big_endian|big_endian16)\(.*',
    r'pc::png_chunk\(.*|pc::put_big_endian\(.*', r'pc::changed_area\(.*',
    r'pc::recipe_text\(.*|pc::pack_picture\(.*', r'pc::\(anonymous namespace\)::(base64|escaped|codes)\(.*',
]))


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def function_names(path):
    data = open(path, 'rb').read()
    at = 8
    while at < len(data):
        section = data[at]
        size, at = leb(data, at + 1)
        end = at + size
        if section == 0:
            length, name_at = leb(data, at)
            if data[name_at:name_at + length] == b'name':
                sub_at = name_at + length
                while sub_at < end:
                    kind = data[sub_at]
                    sub_size, sub_at = leb(data, sub_at + 1)
                    if kind == 1:
                        count, entry = leb(data, sub_at)
                        names = []
                        for _ in range(count):
                            _, entry = leb(data, entry)
                            length, entry = leb(data, entry)
                            names.append(data[entry:entry + length].decode('utf-8', 'replace'))
                            entry += length
                        return names
                    sub_at += sub_size
        at = end
    sys.exit(f'{path}: no function names to split by')


# Binaryen names a function by its name in the module's names section with
# each character a WebAssembly text identifier cannot hold written \\XX.
def binaryen_name(name):
    return ''.join(c if c.isascii() and (c.isalnum() or c in "!#$%&'*+-./:<=>?@\\^_`|~") else
                   ''.join('\\%02x' % b for b in c.encode()) for c in name)


def main():
    wasm_split, original, primary, deferred = sys.argv[1:5]
    names = [n for n in function_names(original) if DEFERRED.fullmatch(n)]
    with tempfile.TemporaryDirectory() as folder:
        listed = os.path.join(folder, 'deferred.txt')
        with open(listed, 'w') as out:
            out.write(''.join(binaryen_name(n) + '\n' for n in names))
        # Written beside, then put in place: the site never holds half of one.
        made = [os.path.join(folder, 'primary.wasm'), os.path.join(folder, 'deferred.wasm')]
        subprocess.run([wasm_split, original, '--split-funcs=@' + listed, '--export-prefix=%', '-o1', made[0],
                        '-o2', made[1], '--mvp-features', '--enable-mutable-globals', '--quiet'], check=True)
        for path, target in zip(made, (primary, deferred)):
            os.replace(path, target)


main()
