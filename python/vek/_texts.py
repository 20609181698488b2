"""What goes to libvek: a text's bytes, and many texts end to end with
their lengths.

    >>> from vek import _texts
    >>> _texts.encoded("\\udcff001")   # surrogateescape's stand-in for a byte
    b'\\xff001'
    >>> _texts.encoded("\\ud800 1")    # any other lone surrogate: U+FFFD
    b'\\xef\\xbf\\xbd 1'
    >>> joined, lengths = _texts.packed(["001-08-1234", b"12", "\\u00e9"])
    >>> joined, list(lengths)
    (b'001-08-123412\\xc3\\xa9', [11, 2, 2])
"""

import codecs
import ctypes
from array import array

#: The error handler libvek's texts are encoded with, and its places decoded with.
ERRORS = "vek.errors"


def _texts_errors(error: UnicodeError) -> tuple[bytes | str, int]:
    """Encoding, the bytes of the surrogates in a str as the npm package's
    TextEncoder writes a JS string's: a high one then a low one as the
    character they make, any other as U+FFFD; but U+DC80 to U+DCFF, which
    surrogateescape makes of a byte that is no UTF-8, as that byte again. Decoding a place, U+FFFD for each byte that starts no character, as
    vekscan's rows show it."""
    if isinstance(error, UnicodeDecodeError):
        return "\ufffd", error.start + 1
    if not isinstance(error, UnicodeEncodeError):
        raise error
    # str's own slice: a subclass's __getitem__ is not asked.
    codes = list(map(ord, str.__getitem__(error.object, slice(error.start, error.end))))
    out = bytearray()
    k = 0
    while k < len(codes):
        code = codes[k]
        k += 1
        if 0xD800 <= code <= 0xDBFF and k < len(codes) and 0xDC00 <= codes[k] <= 0xDFFF:
            # A pair, as a JS string holds a character above U+FFFF.
            out += chr(0x10000 + ((code - 0xD800) << 10) + codes[k] - 0xDC00).encode()
            k += 1
        elif 0xDC80 <= code <= 0xDCFF:
            out.append(code - 0xDC00)
        else:
            out += b"\xef\xbf\xbd"
    return bytes(out), error.end


codecs.register_error(ERRORS, _texts_errors)
_WHOLE = slice(None)
_SIZE_CODE = {ctypes.sizeof(ctypes.c_uint): "I", ctypes.sizeof(ctypes.c_ulong): "L",
              ctypes.sizeof(ctypes.c_ulonglong): "Q"}[ctypes.sizeof(ctypes.c_size_t)]


def encoded(text: object) -> bytes:
    """A text's bytes, as a bytes object of their own. From str's and bytes'
    own methods, never a subclass's, whose __len__ or encode may say
    anything: libvek is given the lengths of exactly these bytes."""
    if isinstance(text, str):
        try:
            return str.encode(text)
        except UnicodeEncodeError:
            return str.encode(text, "utf-8", ERRORS)
    if isinstance(text, bytes):
        return text if type(text) is bytes else bytes.__getitem__(text, _WHOLE)
    raise TypeError(f"vek: a text is str or bytes, not {type(text).__name__}")


def packed_texts(part: list) -> tuple[bytes, array]:
    """packed, for a list of str alone; TypeError for anything else in it."""
    joined = "".join(part)
    if joined.isascii():
        # join read each str's own storage; so does str.__len__.
        return joined.encode("ascii"), array(_SIZE_CODE, map(str.__len__, part))
    raw = list(map(encoded, part))
    return b"".join(raw), array(_SIZE_CODE, map(len, raw))


def packed(part: list) -> tuple[bytes, array]:
    """The texts end to end, and the length of each in bytes, as size_t."""
    try:
        return packed_texts(part)
    except TypeError:
        raw = list(map(encoded, part))
        return b"".join(raw), array(_SIZE_CODE, map(len, raw))
