#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) and the inputs that once failed
(fuzz/regressions/<target>/, beside the inputs fuzzing found, which stay). Every seed is made here from audio
this script generates, through the standard encoders where a format needs one (sox, flac, oggenc, lame and
twolame, which scripts/setup.sh installs); run it again after changing it and commit the result.
The bank files of bank_load and bank_manager_load are written by the runtime's own writer and by the tool's
command line from the bundled example project with every encoding: this script builds zevo_make_bank_seeds and
zevosarnel in the build folder given as its argument (default build/) and runs them; without that folder they
stay as they are."""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(ROOT)

# First byte of a sound_create input: bits 0-1 sample, stream, compressed sample, point sound;
# bit 2 loop forward, bit 3 ping-pong, bit 4 small decode buffer, bit 5 pitched.
SAMPLE, STREAM, COMPRESSED, POINT = 0, 1, 2, 3
LOOP, PINGPONG, SMALL_BUFFER, PITCHED = 4, 8, 16, 32


def chunk(cid, body, size=None):
    data = cid + struct.pack('<I', len(body) if size is None else size) + body
    return data + (b'\0' if len(body) & 1 else b'')


def riff(chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def fmt(tag, channels, rate, bits, block_align=None, extra=None):
    block_align = block_align if block_align is not None else channels * bits // 8
    body = struct.pack('<HHIIHH', tag, channels, rate, rate * block_align, block_align, bits)
    if extra is not None:
        body += struct.pack('<H', len(extra)) + extra
    return chunk(b'fmt ', body)


def fmt_extensible(channels, rate, bits, mask, float_data):
    guid = struct.pack('<I', 3 if float_data else 1) + bytes.fromhex('000000001000800000aa00389b71')
    extra = struct.pack('<HI', bits, mask) + guid
    return fmt(0xFFFE, channels, rate, bits, channels * bits // 8, extra)


def fmt_adpcm(channels, rate, block_align, samples_per_block):
    return fmt(0x11, channels, rate, 4, block_align, struct.pack('<H', samples_per_block))


def tone(frames, channels, scale, pack):
    out = []
    for i in range(frames):
        for c in range(channels):
            out.append(pack(math.sin(i * (0.05 + 0.02 * c)) * scale))
    return b''.join(out)


def pcm(frames, channels, bits):
    if bits == 8:
        return tone(frames, channels, 120, lambda v: struct.pack('<B', int(v) + 128))
    if bits == 16:
        return tone(frames, channels, 20000, lambda v: struct.pack('<h', int(v)))
    if bits == 24:
        return tone(frames, channels, 4000000, lambda v: struct.pack('<i', int(v))[:3])
    return tone(frames, channels, 1 << 30, lambda v: struct.pack('<i', int(v)))


def floats(frames, channels):
    return tone(frames, channels, 0.8, lambda v: struct.pack('<f', v))


def adpcm_blocks(count, block_align, channels):
    out = bytearray()
    for b in range(count):
        block = bytearray((i * 37 + b * 11) & 0xFF for i in range(block_align))
        for c in range(channels):
            block[c * 4 + 2] = (b * 7 + c) % 89
            block[c * 4 + 3] = 0
        out += block
    return bytes(out)


def smpl(start, end):
    body = struct.pack('<7I', 0, 0, 0, 60, 0, 0, 0) + struct.pack('<2I', 1, 0)
    return chunk(b'smpl', body + struct.pack('<6I', 0, 0, start, end, 0, 0))


def cues(points, count=None, size=None):
    body = struct.pack('<I', len(points) if count is None else count)
    for cid, offset in points:
        body += struct.pack('<II', cid, offset) + b'data' + struct.pack('<III', 0, 0, offset)
    return chunk(b'cue ', body, size)


def labels(pairs):
    body = b'adtl'
    for cid, text in pairs:
        body += chunk(b'labl', struct.pack('<I', cid) + text + b'\0')
    return chunk(b'LIST', body)


def fact(frames):
    return chunk(b'fact', struct.pack('<I', frames))


def sound_seeds():
    wav16 = riff([fmt(1, 2, 22050, 16), chunk(b'data', pcm(300, 2, 16))])
    looped = riff([fmt(1, 1, 22050, 16), smpl(50, 249), chunk(b'data', pcm(300, 1, 16))])
    # A float file whose data starts at offset 58: the format's extra size and a fact chunk before it.
    float58 = riff([fmt(3, 1, 48000, 32, 4, b''), fact(200), chunk(b'data', floats(200, 1))])
    return {
        'pcm16_stereo_sample': bytes([SAMPLE]) + wav16,
        'pcm16_stereo_stream': bytes([STREAM | SMALL_BUFFER]) + wav16,
        'pcm16_point_loop': bytes([POINT | LOOP]) + wav16,
        'pcm8_mono': bytes([SAMPLE | PITCHED]) + riff([fmt(1, 1, 11025, 8), chunk(b'data', pcm(400, 1, 8))]),
        'pcm24_stereo_pingpong': bytes([SAMPLE | PINGPONG]) + riff([fmt(1, 2, 44100, 24),
                                                                   chunk(b'data', pcm(200, 2, 24))]),
        'pcm32_mono_stream': bytes([STREAM | LOOP]) + riff([fmt(1, 1, 44100, 32), chunk(b'data', pcm(200, 1, 32))]),
        'float_data_at_58_point': bytes([POINT | LOOP]) + float58,
        'extensible_float_51': bytes([SAMPLE]) + riff([fmt_extensible(6, 48000, 32, 0x3F, True),
                                                        chunk(b'data', floats(64, 6))]),
        'extensible_pcm16_quad': bytes([STREAM]) + riff([fmt_extensible(4, 48000, 16, 0x33, False),
                                                          chunk(b'data', pcm(64, 4, 16))]),
        'smpl_loop_stream': bytes([STREAM | LOOP | SMALL_BUFFER]) + looped,
        'smpl_loop_sample': bytes([SAMPLE | LOOP]) + looped,
        'cues_and_labels': bytes([SAMPLE]) + riff([fmt(1, 1, 22050, 16), cues([(1, 10), (2, 90)]),
                                                   labels([(1, b'Intro'), (2, b'Outro')]),
                                                   chunk(b'data', pcm(100, 1, 16))]),
        'adpcm_mono_sample': bytes([SAMPLE]) + riff([fmt_adpcm(1, 22050, 256, 505), fact(900),
                                                     chunk(b'data', adpcm_blocks(2, 256, 1))]),
        'adpcm_mono_compressed_loop': bytes([COMPRESSED | LOOP]) + riff([fmt_adpcm(1, 22050, 256, 505),
                                                                         chunk(b'data', adpcm_blocks(3, 256, 1))]),
        'adpcm_stereo_stream': bytes([STREAM | LOOP]) + riff([fmt_adpcm(2, 22050, 512, 1017),
                                                              chunk(b'data', adpcm_blocks(2, 512, 2))]),
        'junk_and_odd_chunks': bytes([SAMPLE]) + riff([chunk(b'junk', b'abc'), fmt(1, 1, 8000, 16),
                                                       chunk(b'data', pcm(50, 1, 16))]),
    }


def be_chunk(cid, body, size=None):
    data = cid + struct.pack('>I', len(body) if size is None else size) + body
    return data + (b'\0' if len(body) & 1 else b'')


def aiff(form, bits, channels, samples, compression=None):
    comm = struct.pack('>hIh', channels, len(samples) // (bits // 8) // channels, bits)
    comm += bytes([0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0])  # 22050 Hz
    if compression:
        comm += compression + b'\0\0'
    body = form + be_chunk(b'COMM', comm) + be_chunk(b'SSND', bytes(8) + samples)
    return b'FORM' + struct.pack('>I', len(body)) + body


def syncsafe(v):
    return bytes([(v >> 21) & 0x7F, (v >> 14) & 0x7F, (v >> 7) & 0x7F, v & 0x7F])


def id3v2(major, frames, flags=0):
    body = b''
    for fid, data in frames:
        size = syncsafe(len(data)) if major >= 4 else struct.pack('>I', len(data))
        body += fid + size + b'\0\0' + data
    return b'ID3' + bytes([major, 0, flags]) + syncsafe(len(body)) + body


def id3v1(title, track=0):
    comment = b'Note'.ljust(28, b'\0') + bytes([0, track])
    return (b'TAG' + title.ljust(30, b'\0') + b'Artist'.ljust(30, b'\0') + bytes(30) + b'1999' + comment
            + bytes([12]))


def utf16(text):
    return text.encode('utf-16-le') + b'\0\0'


def asf(children):
    header_guid = bytes.fromhex('3026B2758E66CF11A6D900AA0062CE6C')
    content_guid = bytes.fromhex('3326B2758E66CF11A6D900AA0062CE6C')
    extended_guid = bytes.fromhex('40A4D0D207E3D21197F000A0C95EA850')
    objects = {'content': content_guid, 'extended': extended_guid}
    body = struct.pack('<I', len(children)) + b'\1\2'
    for kind, data in children:
        body += objects[kind] + struct.pack('<Q', len(data) + 24) + data
    return header_guid + struct.pack('<Q', len(body) + 24) + body


def asf_content(strings):
    encoded = [utf16(t) if t else b'' for t in strings]
    return struct.pack('<5H', *[len(e) for e in encoded]) + b''.join(encoded)


def asf_extended(descriptors):
    out = struct.pack('<H', len(descriptors))
    for name, vtype, value in descriptors:
        n = utf16(name)
        out += struct.pack('<H', len(n)) + n + struct.pack('<HH', vtype, len(value)) + value
    return out


def tag_seeds():
    audio = pcm(100, 1, 16)
    appended = id3v2(4, [(b'TIT2', b'\0End')], 0x10)
    footer = b'3DI' + appended[3:10]
    return {
        'id3v1_stacked': audio + id3v1(b'First') + id3v1(b'Second', 7),
        'id3v2_3_text_frames': id3v2(3, [(b'TIT2', b'\1\xff\xfeH\0i\0'), (b'TALB', b'\0Album'),
                                         (b'APIC', bytes(300))]) + audio,
        'id3v2_4_syncsafe': id3v2(4, [(b'TIT2', b'\0' + b'a' * 200), (b'TPE1', b'\3Next')]) + audio,
        'id3v2_appended': audio + appended + footer,
        'asf_header': asf([('content', asf_content(['Title', 'Autor \u00e9', '', 'Desc', ''])),
                           ('extended', asf_extended([('WM/AlbumTitle', 0, utf16('Album')),
                                                      ('IsVBR', 2, struct.pack('<I', 1)),
                                                      ('WM/TrackNumber', 3, struct.pack('<I', 5))]))]) + bytes(64),
    }


def flac(frames, channels, bits, options=()):
    # FLAC files come from the flac tool (scripts/setup.sh installs it) over PCM written here.
    raw = pcm(frames, channels, bits)
    if bits == 8:
        raw = bytes((b - 128) & 0xFF for b in raw)  # flac reads signed 8-bit samples
    # Through files, so that the tool writes the stream's length into its header.
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.raw')
        made = os.path.join(folder, 'out.flac')
        with open(source, 'wb') as f:
            f.write(raw)
        subprocess.run(['flac', '-s', '--force-raw-format', '--endian=little', '--sign=signed',
                        '--channels=%d' % channels, '--bps=%d' % bits, '--sample-rate=22050',
                        '-T', 'TITLE=Seed', *options, '-o', made, source], check=True)
        with open(made, 'rb') as f:
            return f.read()


def file_codec_seeds():
    wav = riff([fmt(1, 1, 22050, 16), chunk(b'data', pcm(100, 1, 16))])
    return {
        'flac_16_stereo': bytes([SAMPLE]) + flac(600, 2, 16),
        'flac_24_mono_stream': bytes([STREAM | LOOP | SMALL_BUFFER]) + flac(600, 1, 24, ('-b', '256')),
        'flac_8_compressed': bytes([COMPRESSED]) + flac(300, 1, 8),
        'aiff_16_stereo': bytes([SAMPLE]) + aiff(b'AIFF', 16, 2, pcm(100, 2, 16)),
        'aiff_24_stream': bytes([STREAM | LOOP]) + aiff(b'AIFF', 24, 1, pcm(100, 1, 24)),
        'aifc_sowt_8': bytes([SAMPLE]) + aiff(b'AIFC', 8, 1, pcm(100, 1, 8), b'sowt'),
        'aifc_none_32_compressed': bytes([COMPRESSED]) + aiff(b'AIFC', 32, 2, pcm(50, 2, 32), b'NONE'),
        'wav_behind_id3v2_with_id3v1': bytes([SAMPLE]) + id3v2(3, [(b'TIT2', b'\0Tagged')]) + wav + id3v1(b'End'),
        'm3u_extended': bytes([SAMPLE]) + b'#EXTM3U\n#EXTINF:123,Artist - Song\nsong.mp3\n',
        'pls': bytes([SAMPLE]) + b'[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=-1\r\nNumberOfEntries=1\r\n',
        'asx': bytes([SAMPLE]) + b'<ASX version="3.0"><Entry><ref href="music/y.mp3"/></Entry></ASX>',
        'wpl': bytes([SAMPLE]) + b'<?wpl version="1.0"?><smil><body><seq><media src="a.wma"/></seq></body></smil>',
        'xml_entries': bytes([SAMPLE]) + b'<?xml version="1.0"?><p><ENTRY PLAYSTRING="FILE:a.mp3"><NAME>A</NAME>'
                                         b'</ENTRY></p>',
    }


def mpeg(tool, rate, channels, options, frames=None):
    # MP3 and MP2 files come from lame and twolame (scripts/setup.sh installs them) over PCM written here.
    frames = frames or rate // 4
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.wav')
        made = os.path.join(folder, 'out.mpg')
        with open(source, 'wb') as f:
            f.write(riff([fmt(1, channels, rate, 16), chunk(b'data', pcm(frames, channels, 16))]))
        subprocess.run([tool, '--quiet', *options, source, made], check=True)
        with open(made, 'rb') as f:
            return f.read()


def mpeg_seeds():
    # mpeg_open: first byte bit 0 accurate time, bit 1 container data, bit 2 whole-file search, bits 4-6 channels
    # of given decoder memory.
    cbr = mpeg('lame', 44100, 2, ['-b', '128', '-m', 's'])
    vbr = mpeg('lame', 44100, 2, ['-V', '2', '-m', 'j'])
    lsf = mpeg('lame', 22050, 1, ['-b', '32', '-m', 'm'])
    low = mpeg('lame', 8000, 2, ['-b', '24', '-m', 'j'])
    mp2 = mpeg('twolame', 48000, 2, ['-b', '192', '-m', 'j'])
    mp2_lsf = mpeg('twolame', 24000, 1, ['-b', '64', '-m', 'm', '-p'])
    tag = b'TAG' + bytes(125)
    open_seeds = {
        'mp3_cbr_stereo': bytes([0]) + cbr,
        'mp3_vbr_xing_accurate': bytes([1]) + vbr,
        'mp3_mpeg2_mono_container': bytes([2]) + lsf,
        'mp3_mpeg25_six_channels': bytes([0x62]) + low,
        'mp2_joint_accurate': bytes([1]) + mp2,
        'mp2_mpeg2_crc': bytes([0]) + mp2_lsf,
        'garbage_then_mp3_search': bytes([4]) + bytes(5000) + lsf,
        'riff_wrapped_mp3': bytes([0]) + riff([fmt(0x55, 2, 44100, 0), chunk(b'data', cbr)]),
        'tag_between_frames': bytes([0]) + mp2[:1200] + tag + mp2[1200:],
    }
    # mpeg_frame: first byte bit 0 container data, bits 1-3 the sound's channels, bit 4 decoder memory given.
    frame_seeds = {
        'mp3_cbr_stereo': bytes([4]) + cbr,
        'mp3_vbr': bytes([4]) + vbr,
        'mp3_mpeg2_mono': bytes([2]) + lsf,
        'mp3_mpeg25_container': bytes([5 | 16]) + low,
        'mp2_joint': bytes([4]) + mp2,
        'mp2_mpeg2_crc': bytes([2]) + mp2_lsf,
    }
    return open_seeds, frame_seeds


def ogg(channels, frames, comments=()):
    # Ogg Vorbis files come from oggenc (vorbis-tools, which scripts/setup.sh installs) over PCM written here.
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.wav')
        made = os.path.join(folder, 'out.ogg')
        with open(source, 'wb') as f:
            f.write(riff([fmt(1, channels, 22050, 16), chunk(b'data', pcm(frames, channels, 16))]))
        extra = []
        for c in comments:
            extra += ['-c', c]
        subprocess.run(['oggenc', '-Q', '-q', '0', '-s', '2718', *extra, '-o', made, source], check=True)
        with open(made, 'rb') as f:
            return f.read()


def ogg_seeds():
    stereo = ogg(2, 3000, ('ARTIST=First', 'TITLE=Seed'))
    return {
        'mono': ogg(1, 2000),
        'stereo_comments': stereo,
        'six_channels': ogg(6, 800),
        'chained': stereo + ogg(1, 1000, ('ARTIST=Second',)),
        'riff_wrapped': riff([fmt(0x6750, 2, 22050, 16), chunk(b'data', stereo)]),
    }


# Bit rates (kbit/s) by MPEG version group and layer, and sample rates by version (3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5).
MPEG_BITRATES = {
    (1, 1): [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (1, 2): [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (2, 2): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
    (2, 3): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
MPEG_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mpeg_frames(data):
    """The frames of an MPEG audio file (after any ID3v2 tag), as byte strings."""
    at = 0
    if data[:3] == b'ID3':
        at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    frames = []
    while at + 4 <= len(data):
        b1, b2 = data[at + 1], data[at + 2]
        version, layer = (b1 >> 3) & 3, 4 - ((b1 >> 1) & 3)
        if data[at] != 0xFF or (b1 & 0xE0) != 0xE0 or version == 1 or layer == 4 or b2 >> 4 in (0, 15) \
                or (b2 >> 2) & 3 == 3:
            break
        bitrate = MPEG_BITRATES[(1 if version == 3 else 2, layer)][b2 >> 4] * 1000
        rate = MPEG_RATES[version][(b2 >> 2) & 3]
        pad = (b2 >> 1) & 1
        if layer == 1:
            size = (12 * bitrate // rate + pad) * 4
        elif layer == 3 and version != 3:
            size = 72 * bitrate // rate + pad
        else:
            size = 144 * bitrate // rate + pad
        frames.append(data[at:at + size])
        at += size
    return frames


def sox(wav, suffix, options=()):
    """A file sox writes from WAV bytes (its type from the suffix, its encoding from the options)."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.wav')
        made = os.path.join(folder, 'out' + suffix)
        with open(source, 'wb') as f:
            f.write(wav)
        # Without the comment that holds the time of writing, so that the seed stays the same.
        subprocess.run(['sox', '-V1', source, '--comment', '', *options, made], check=True)
        with open(made, 'rb') as f:
            return f.read()


def sox_aiff_seeds():
    """AIFF and AIFF-C files as sox writes them: 8, 16 and 24 bits, mono to six channels."""
    stereo = riff([fmt(1, 2, 44100, 16), chunk(b'data', pcm(800, 2, 16))])
    six = riff([fmt(1, 6, 48000, 24), chunk(b'data', pcm(200, 6, 24))])
    mono8 = riff([fmt(1, 1, 11025, 8), chunk(b'data', pcm(600, 1, 8))])
    return {
        'sox_aiff_16_stereo_loop': bytes([SAMPLE | LOOP]) + sox(stereo, '.aiff'),
        'sox_aiff_24_six_stream': bytes([STREAM]) + sox(six, '.aiff'),
        'sox_aiff_8_mono_compressed': bytes([COMPRESSED]) + sox(mono8, '.aiff'),
        'sox_aifc_16_stereo_pingpong': bytes([SAMPLE | PINGPONG]) + sox(stereo, '.aifc'),
    }


def mp3_sound_seeds():
    """MP3 and MP2 files of every MPEG version for sound creation: with an ID3v2 tag before the frames, an ID3v1
    tag after them, a Xing header (VBR) or none (-t)."""
    tag1 = id3v1(b'Seed', 3)
    tag2 = id3v2(3, [(b'TIT2', b'\0MPEG seed'), (b'TPE1', b'\0Generator')])
    return {
        'mp3_mpeg1_cbr_stereo': bytes([SAMPLE]) + mpeg('lame', 44100, 2, ['-t', '-b', '96', '-m', 's'], 3000),
        'mp3_mpeg1_vbr_xing_id3': bytes([STREAM]) + tag2 + mpeg('lame', 48000, 2, ['-V', '4', '-m', 'j'], 3000)
        + tag1,
        'mp3_mpeg1_mono_compressed_loop': bytes([COMPRESSED | LOOP]) + mpeg('lame', 32000, 1, ['-b', '48', '-m', 'm'],
                                                                             2500),
        'mp3_mpeg2_mono_id3v1': bytes([SAMPLE | PITCHED]) + mpeg('lame', 22050, 1, ['-t', '-b', '32', '-m', 'm'],
                                                                 2000) + tag1,
        'mp3_mpeg2_vbr_xing_stream': bytes([STREAM | SMALL_BUFFER]) + mpeg('lame', 24000, 2, ['-V', '6'], 2000),
        'mp3_mpeg25_stereo': bytes([SAMPLE]) + mpeg('lame', 11025, 2, ['-t', '-b', '24', '-m', 'j'], 1500),
        'mp3_mpeg25_8k_id3v2_point': bytes([POINT]) + tag2 + mpeg('lame', 8000, 1, ['-b', '8', '-m', 'm'], 1500),
        'mp2_mpeg1_stereo': bytes([SAMPLE | LOOP]) + mpeg('twolame', 44100, 2, ['-b', '128', '-m', 's'], 3000),
        'mp2_mpeg1_joint_id3_stream': bytes([STREAM]) + tag2 + mpeg('twolame', 48000, 2, ['-b', '160', '-m', 'j'],
                                                                    3000) + tag1,
        'mp2_mpeg2_mono_crc': bytes([COMPRESSED]) + mpeg('twolame', 16000, 1, ['-b', '32', '-m', 'm', '-p'], 2000),
    }


def ogg_sound_seeds():
    """Ogg Vorbis files for sound creation: mono, stereo, 5.1 and a chained file."""
    stereo = ogg(2, 2500, ('ARTIST=First', 'TITLE=Seed'))
    return {
        'ogg_mono_sample': bytes([SAMPLE]) + ogg(1, 2000),
        'ogg_stereo_stream_loop': bytes([STREAM | LOOP | SMALL_BUFFER]) + stereo,
        'ogg_51_compressed': bytes([COMPRESSED]) + ogg(6, 1200),
        'ogg_chained_stream': bytes([STREAM]) + stereo + ogg(1, 1500, ('ARTIST=Second',)),
        'ogg_chained_sample_pitched': bytes([SAMPLE | PITCHED]) + ogg(1, 800) + ogg(2, 900),
    }


def flac_with_empty_comment():
    # A stream whose comment block holds one comment of no bytes at all.
    made = flac(100, 1, 16)
    pos = 4
    while True:
        last = made[pos] & 0x80
        pos += 4 + int.from_bytes(made[pos + 1:pos + 4], 'big')
        if last:
            break
    streaminfo = bytes([0x00]) + made[5:8] + made[8:42]
    vendor = b'seed'
    body = struct.pack('<I', len(vendor)) + vendor + struct.pack('<II', 1, 0)
    return b'fLaC' + streaminfo + bytes([0x84]) + len(body).to_bytes(3, 'big') + body + made[pos:]


def sound_regressions():
    hugecues = riff([fmt(1, 1, 22050, 16), chunk(b'data', pcm(50, 1, 16)),
                     cues([(0, 0), (1, 10), (2, 20)], 43530074, 43530074 * 24 + 4)])
    cut_adpcm = riff([fmt_adpcm(1, 22050, 256, 505), fact(1000000), chunk(b'data', adpcm_blocks(1, 256, 1)[:100])])
    return {
        'cue_count_wraps_the_table': bytes([SAMPLE]) + hugecues,
        'cue_count_wraps_the_table_stream': bytes([STREAM]) + hugecues,
        'adpcm_cut_block_fact_million_looping_stream': bytes([STREAM | LOOP]) + cut_adpcm,
        'adpcm_cut_block_fact_million_compressed': bytes([COMPRESSED | LOOP]) + cut_adpcm,
        'adpcm_fact_billion_sample': bytes([SAMPLE]) + riff([fmt_adpcm(1, 22050, 256, 505), fact(1000000000),
                                                             chunk(b'data', adpcm_blocks(1, 256, 1))]),
        'adpcm_smpl_loop_past_the_blocks': bytes([COMPRESSED | LOOP]) + riff([
            fmt_adpcm(1, 22050, 256, 505), fact(1000000), smpl(0, 999), chunk(b'data', adpcm_blocks(1, 256, 1)[:100])]),
        'flac_empty_comment': bytes([SAMPLE]) + flac_with_empty_comment(),
        'point_loop_guard': bytes([POINT | LOOP]) + riff([fmt(1, 2, 22050, 16), smpl(0, 99),
                                                          chunk(b'data', pcm(100, 2, 16))]),
    }


def packet(ptype, subtype, body, size=None):
    return struct.pack('<IIBBBB', 12 + len(body) if size is None else size, 0, ptype, subtype, 1, 0) + body


def control(ptype, subtype, interval):
    return packet(0, 0, struct.pack('<BBi', ptype, subtype, interval))


def profile_seeds():
    return {
        'subscribe_then_packet': control(7, 0, -1) + packet(7, 0, b'hello'),
        'subscribe_interval_and_cancel': control(7, 1, 20) + packet(7, 1, b'x' * 40) + control(7, 1, 0),
        'many_subscriptions': b''.join(control(t, s, -1) for t in range(1, 9) for s in range(3)),
        'large_packet': control(7, 0, -1) + packet(7, 0, bytes(range(256)) * 40),
        'unknown_type': packet(9, 2, b'nobody listens'),
        'cut_header': packet(7, 0, b'abc')[:7],
        'size_smaller_than_header': packet(7, 0, b'', size=4),
        'size_beyond_the_limit': packet(7, 0, b'', size=0x7FFFFFFF),
        'control_too_short': packet(0, 0, b'\x07'),
    }


def object_file(objects, model='Sarnel.01.09.00'):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<objects serializationModel="%s">\n%s</objects>\n'
            % (model, objects)).encode()


def object_seeds():
    a = '{00000000-0000-4000-8000-000000000001}'
    b = '{00000000-0000-4000-8000-000000000002}'
    c = '{00000000-0000-4000-8000-000000000003}'
    folder = ('    <object class="EventFolder" id="%s">\n'
              '        <property name="name"><value>Music</value></property>\n'
              '        <relationship name="folder"><destination>%s</destination></relationship>\n'
              '        <relationship name="items"><destination>%s</destination></relationship>\n'
              '    </object>\n' % (a, b, c))
    event = ('    <object class="Event" id="%s">\n'
             '        <property name="name"><value>Footstep</value></property>\n'
             '        <property name="note"><value>grass &amp; gravel</value></property>\n'
             '    </object>\n' % c)
    return {
        'folder_and_event': object_file(folder + event),
        'unknown_entity_and_property': object_file(
            '    <object class="NoSuchEntity" id="%s"><property name="x"><value>1</value></property></object>\n' % a),
        'bad_ids': object_file('    <object class="EventFolder" id="not an id">\n'
                               '        <relationship name="items"><destination>{x}</destination></relationship>\n'
                               '    </object>\n'),
        'empty_objects': object_file(''),
        'other_root': b'<?xml version="1.0"?><project serializationModel="A"/>',
        'old_model_name': object_file(folder, 'Sarnel.01.03.01'),
    }


def object_merge_seeds():
    """Local, base and remote versions of one object file, separated by NUL bytes: each side changing a
    property, an object deleted on one side and changed on the other, destinations added and removed, an
    object whose class differs between versions, and an older model named by the local version."""
    a = '{00000000-0000-4000-8000-000000000001}'
    b = '{00000000-0000-4000-8000-000000000002}'
    c = '{00000000-0000-4000-8000-000000000003}'
    d = '{00000000-0000-4000-8000-000000000004}'

    def folder(items, name='Music'):
        return ('    <object class="EventFolder" id="%s">\n'
                '        <property name="name"><value>%s</value></property>\n'
                '        <relationship name="folder"><destination>%s</destination></relationship>\n'
                '        <relationship name="items">%s</relationship>\n'
                '    </object>\n' % (a, name, b, ''.join('<destination>%s</destination>' % i for i in items)))

    def event(eid, name='Footstep', note=None, cls='Event'):
        text = '    <object class="%s" id="%s">\n' % (cls, eid)
        text += '        <property name="name"><value>%s</value></property>\n' % name
        if note is not None:
            text += '        <property name="note"><value>%s</value></property>\n' % note
        return text + '    </object>\n'

    def merge(local, base, remote, model='Sarnel.01.09.00'):
        return object_file(local, model) + b'\0' + object_file(base) + b'\0' + object_file(remote)

    base = folder([c]) + event(c, note='grass')
    return {
        'unchanged': merge(base, base, base),
        'both_sides_change': merge(folder([c]) + event(c, note='gravel'), base,
                                   folder([c], 'Songs') + event(c, 'Step', 'grass')),
        'deleted_locally_changed_remotely': merge(folder([]), base, folder([c]) + event(c, 'Run', 'mud')),
        'destinations_added_and_removed': merge(folder([c, d]) + event(c) + event(d, 'Jump'), base,
                                                folder([]) ),
        'class_differs': merge(folder([c]) + event(c, cls='EventFolder'), base, base),
        'older_local_model': merge(base, base, folder([d, c]) + event(c) + event(d), 'Sarnel.01.03.01'),
    }


def schema_seeds():
    seeds = {}
    migrations = os.path.join(REPO, 'sarnel', 'resources', 'MigrationModels')
    for name in ('Sarnel.01.03.01ToSarnel.01.05.00.mmodel', 'Sarnel.01.08.00ToSarnel.01.09.00.mmodel'):
        with open(os.path.join(migrations, name), 'rb') as f:
            seeds['migration_' + name.split('To')[0]] = b'\x01' + f.read()
    legacy = os.path.join(REPO, 'sarnel', 'resources', 'LegacyModels')
    for name in ('MorvikProject.model', 'MorvikWorkspace.model'):
        with open(os.path.join(legacy, name), 'rb') as f:
            seeds['model_' + name.split('.')[0]] = b'\x00' + f.read()
    seeds['model_small'] = (b'\x00<?xml version="1.0"?>\n<model name="Small" version="1">\n'
                            b'  <entity name="Thing" superEntity="ManagedObject">\n'
                            b'    <property name="name" type="string" default=""/>\n'
                            b'    <relationship name="parts" destination="Thing" toMany="true"/>\n'
                            b'  </entity>\n</model>\n')
    return seeds


# Sample-bank containers: first byte bits 0-1 sample, stream, compressed sample; bit 2 names unread;
# bit 3 the first two sub-sounds reversed; bit 4 played.
VQZ_STREAM, VQZ_COMPRESSED, VQZ_NO_NAMES, VQZ_REVERSED, VQZ_PLAY = 1, 2, 4, 8, 16
VQZ_RATES = [4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000]
VQZ_CHANNELS = [1, 2, 6, 8]


def vqz_chunk(ctype, body, more):
    return struct.pack('<I', (1 if more else 0) | (len(body) << 1) | (ctype << 25)) + body


def vqz5(fmt_code, sounds, names=None, flags=0):
    """sounds: (rate, channels, frames, data, chunks) with chunks as (type, body)."""
    headers, data = b'', b''
    for rate, channels, frames, body, chunks in sounds:
        extra = list(chunks)
        rate_code = VQZ_RATES.index(rate) if rate in VQZ_RATES else 0
        if rate not in VQZ_RATES:
            extra.append((2, struct.pack('<I', rate)))
        chan_code = VQZ_CHANNELS.index(channels) if channels in VQZ_CHANNELS else 0
        if channels not in VQZ_CHANNELS:
            extra.append((14, struct.pack('<I', channels)))
        word = (1 if extra else 0) | (rate_code << 1) | (chan_code << 5) | ((len(data) // 32) << 7) | (frames << 34)
        headers += struct.pack('<Q', word)
        for i, (ctype, cbody) in enumerate(extra):
            headers += vqz_chunk(ctype, cbody, i + 1 < len(extra))
        data += body + b'\0' * (-len(body) % 32)
    table = b''
    if names:
        offsets, text = [], b''
        for name in names:
            offsets.append(4 * len(names) + len(text))
            text += name + b'\0'
        table = b''.join(struct.pack('<I', o) for o in offsets) + text
    head = b'VQZ5' + struct.pack('<IiIIIIII', 1, len(sounds), len(headers), len(table), len(data), fmt_code, 1,
                                   flags) + b'\0' * 8 + bytes(range(1, 17))
    return head + headers + table + data


def zadpcm_blocks(blocks, channels):
    return bytes((i * 29 + (i // 140) * 3) & 0xFF for i in range(blocks * channels * 140))


def vqz_seeds():
    pcm_mono = pcm(300, 1, 16) + b'\0' * 32
    pcm_stereo = pcm(200, 2, 16) + b'\0' * 64
    sync = struct.pack('<I', 40) + b'Marker'.ljust(256, b'\0')
    pcm_bank = vqz5(2, [(44100, 1, 300, pcm_mono, [(3, struct.pack('<II', 10, 250)), (4, sync)]),
                        (32000, 2, 200, pcm_stereo, [(5, struct.pack('<II', 5, 150))]),
                        (12345, 3, 100, pcm(100, 3, 16) + b'\0' * 96, [])],
                    names=[b'mono', b'stereo', b'three'])
    zadpcm_bank = vqz5(16, [(48000, 1, 600, zadpcm_blocks(3, 1), [(3, struct.pack('<II', 0, 599))]),
                            (22050, 2, 256, zadpcm_blocks(1, 2), [])], names=[b'z1', b'z2'])
    big_endian = vqz5(2, [(22050, 1, 100, pcm(100, 1, 16) + b'\0' * 32, [])], flags=1)
    return {
        'pcm_sample': bytes([0]) + pcm_bank,
        'pcm_stream_reversed': bytes([VQZ_STREAM | VQZ_REVERSED]) + pcm_bank,
        'pcm_no_names_played': bytes([VQZ_NO_NAMES | VQZ_PLAY]) + pcm_bank,
        'pcm_big_endian_stream': bytes([VQZ_STREAM]) + big_endian,
        'zadpcm_sample': bytes([VQZ_PLAY]) + zadpcm_bank,
        'zadpcm_stream': bytes([VQZ_STREAM]) + zadpcm_bank,
        'zadpcm_compressed': bytes([VQZ_COMPRESSED | VQZ_PLAY]) + zadpcm_bank,
    }


def mpeg_container_sub(tool, rate, channels, options, frames, layer3):
    """One MPEG sub-sound's data as the container holds it (layer III frames padded to whole 4-byte words) and its
    frame count."""
    data = b''
    made = mpeg_frames(mpeg(tool, rate, channels, options, frames))
    for frame in made:
        data += frame + (b'\0' * (-len(frame) % 4) if layer3 else b'')
    return data, len(made)


def vqz_mpeg_seeds():
    """Containers of MPEG sub-sounds: one and two sub-sounds, with names and a loop."""
    stereo, stereo_frames = mpeg_container_sub('lame', 44100, 2, ['-t', '-b', '128', '-m', 's'], 6000, True)
    mono, mono_frames = mpeg_container_sub('lame', 32000, 1, ['-t', '-b', '64', '-m', 'm'], 4000, True)
    mp2, mp2_frames = mpeg_container_sub('twolame', 48000, 2, ['-b', '192', '-m', 's'], 5000, False)
    one = vqz5(11, [(44100, 2, stereo_frames * 1152, stereo, [])])
    two = vqz5(11, [(44100, 2, stereo_frames * 1152, stereo, [(3, struct.pack('<II', 1152, stereo_frames * 1152 - 1))]),
                    (32000, 1, mono_frames * 1152, mono, [])], names=[b'music', b'voice'])
    layer2 = vqz5(11, [(48000, 2, mp2_frames * 1152, mp2, []), (32000, 1, mono_frames * 1152, mono, [])],
                  names=[b'mp2', b'mp3'])
    return {
        'mpeg_one_sub_sound_sample': bytes([0]) + one,
        'mpeg_one_sub_sound_stream_played': bytes([VQZ_STREAM | VQZ_PLAY]) + one,
        'mpeg_two_named_loop_sample': bytes([0]) + two,
        'mpeg_two_named_loop_compressed_played': bytes([VQZ_COMPRESSED | VQZ_PLAY]) + two,
        'mpeg_two_reversed_stream': bytes([VQZ_STREAM | VQZ_REVERSED]) + two,
        'mpeg_layer2_and_3_no_names': bytes([VQZ_NO_NAMES]) + layer2,
    }


def sound_file_seeds(sounds, containers):
    """Files opened by name: the first byte picks the extension (bits 0-3, in the entry's order) and the mode
    (bits 4-5 sample, stream, compressed sample, opened only; bit 6 loop; bit 7 a small decode buffer)."""
    ext = {e: i for i, e in enumerate(['.wav', '.mp3', '.mp2', '.ogg', '.flac', '.aif', '.aiff', '.vqz', '.m3u',
                                       '.pls', '.asx', '.wax', '.wpl', '.wma', '.xyz', ''])}
    stream, compressed, only, loop, small = 0x10, 0x20, 0x30, 0x40, 0x80
    wav = riff([fmt(1, 2, 22050, 16), smpl(10, 200), chunk(b'data', pcm(300, 2, 16))])
    return {
        'wav_sample': bytes([ext['.wav']]) + wav,
        'wav_stream_loop_small': bytes([ext['.wav'] | stream | loop | small]) + wav,
        'wav_named_xyz': bytes([ext['.xyz']]) + wav,
        'wav_without_extension_only': bytes([ext[''] | only]) + wav,
        'mp3_stream': bytes([ext['.mp3'] | stream]) + sounds['mp3_mpeg1_vbr_xing_id3'][1:],
        'mp3_mpeg25_compressed': bytes([ext['.mp3'] | compressed]) + sounds['mp3_mpeg25_stereo'][1:],
        'mp2_sample_loop': bytes([ext['.mp2'] | loop]) + sounds['mp2_mpeg1_stereo'][1:],
        'ogg_chained_stream_small': bytes([ext['.ogg'] | stream | small]) + sounds['ogg_chained_stream'][1:],
        'ogg_51_sample': bytes([ext['.ogg']]) + sounds['ogg_51_compressed'][1:],
        'flac_stream': bytes([ext['.flac'] | stream]) + flac(600, 2, 16),
        'flac_sample_small': bytes([ext['.flac'] | small]) + flac(800, 1, 24, ('-b', '256')),
        'aiff_sample': bytes([ext['.aiff']]) + aiff(b'AIFF', 16, 2, pcm(100, 2, 16)),
        'aifc_stream': bytes([ext['.aif'] | stream]) + aiff(b'AIFC', 8, 1, pcm(100, 1, 8), b'sowt'),
        'sox_aiff_six_small': bytes([ext['.aif'] | small]) + sounds['sox_aiff_24_six_stream'][1:],
        'mp3_named_wma': bytes([ext['.wma']]) + sounds['mp3_mpeg2_mono_id3v1'][1:],
        'vqz_pcm_sample': bytes([ext['.vqz']]) + containers['pcm_sample'][1:],
        'vqz_mpeg_stream': bytes([ext['.vqz'] | stream]) + containers['mpeg_two_named_loop_sample'][1:],
        'm3u_extended': bytes([ext['.m3u']]) + b'#EXTM3U\n#EXTINF:123,Artist - Song\nsong.mp3\n',
        'm3u_plain': bytes([ext['.m3u']]) + b'first.ogg\r\nsecond.mp3\r\n',
        'wpl': bytes([ext['.wpl']]) + b'<?wpl version="1.0"?><smil><body><seq><media src="a.wma"/></seq></body></smil>',
    }


def playlist_file_seeds():
    """Plain lists of names, known by their extension alone (first byte: .m3u, .pls, .asx, .wax)."""
    return {
        'm3u_names': bytes([0]) + b'music/first.ogg\nmusic/second.mp3\n\n/abs/third.wav\n',
        'm3u_crlf_comments': bytes([0]) + b'# a comment\r\nsong one.mp3\r\n# another\r\nsong two.flac\r\n',
        'pls_names': bytes([1]) + b'a.mp3\nb.mp3\n',
        'asx_names': bytes([2]) + b'http://example.invalid/stream\nlocal.wma\n',
        'wax_one_long_name': bytes([3]) + b'x' * 600 + b'.mp3\n',
        'm3u_no_newline': bytes([0]) + b'only.ogg',
    }


FOBJ_FORMAT_PCM, FOBJ_FORMAT_PCM_BE, FOBJ_FORMAT_ZADPCM = 0, 1, 6


def fobj(fmt_code, frames, channels, rate, data, loop=(0, 0), markers=None, flags=0, quality=50):
    """A cache file of the sample-bank library (version 10): header, encoded data, then the markers chunk (number 1)."""
    body = data
    if markers is not None:
        named = any(name for _, name in markers)
        size = 260 if named else 4
        body += struct.pack('<III', 1, size, len(markers))
        for frame, name in markers:
            body += struct.pack('<I', frame) + (name.ljust(256, b'\0') if named else b'')
    total = 64 + len(body)
    head = b'FOBJ' + struct.pack('<IIIiIIffIIIfIIf', 10, total, 0x12345678, fmt_code, flags, quality, 0.0, 0.0,
                                  frames, len(data), channels, float(rate), loop[0], loop[1], 0.75)
    return head + body


def bank_cache_seeds():
    """Cache files of PCM, big-endian PCM and ZADPCM sub-sounds; the example's builds add their own."""
    return {
        'pcm_mono': fobj(FOBJ_FORMAT_PCM, 300, 1, 44100, pcm(300, 1, 16)),
        'pcm_stereo_loop_markers': fobj(FOBJ_FORMAT_PCM, 200, 2, 48000, pcm(200, 2, 16), (10, 150),
                                        [(5, b'Start'), (120, b'')]),
        'pcm_big_endian_unnamed_markers': fobj(FOBJ_FORMAT_PCM_BE, 100, 1, 22050, pcm(100, 1, 16), markers=[(7, b'')]),
        'pcm_six_channels_odd_rate': fobj(FOBJ_FORMAT_PCM, 64, 6, 12345, pcm(64, 6, 16)),
        'zadpcm_mono_loop': fobj(FOBJ_FORMAT_ZADPCM, 512, 1, 32000, zadpcm_blocks(2, 1), (0, 511)),
        'zadpcm_stereo': fobj(FOBJ_FORMAT_ZADPCM, 256, 2, 24000, zadpcm_blocks(1, 2), flags=0x10),
    }


def command_parser_seeds():
    """Capture lines of every command the parser builds, and the older forms it maps or ignores; the first
    byte picks the engine version the lines are read for."""
    guid = '{0123abcd-ef01-a2b3-c4d5-e6f708192a3b}'
    attributes = '{{1,2.5,-3},{0,0,0},{0,0,1},{0,1,0}}'
    lines = {
        'system': ['System::loadBankFile, /tmp/a.bank, 0, 2097152', 'System::flushCommands',
                   'System::getEventByID, %s, 2097153' % guid, 'System::getBus, %s, 2097154' % guid,
                   'System::getVCAByID, %s, 2097155' % guid, 'System::setNumListeners, 2',
                   'System::setListenerAttributes, 1, %s' % attributes, 'System::setListenerWeight, 1, 0.25',
                   'System::unloadAll'],
        'bank': ['Bank::getLoadingState, 2097152, 3', 'Bank::getSampleLoadingState, 2097152, 2',
                 'Bank::loadSampleData, 2097152', 'Bank::unloadSampleData, 2097152', 'Bank::unload, 2097152'],
        'instance': ['EventDescription::createInstance, 2097153, 2097160', 'EventInstance::start, 2097160',
                     'EventInstance::set3DAttributes, 2097160, %s' % attributes,
                     'EventInstance::setVolume, 2097160, 0.5', 'EventInstance::setPitch, 2097160, -1.#IND',
                     'EventInstance::setPaused, 2097160, true', 'EventInstance::setListenerMask, 2097160, 3',
                     'EventInstance::setProperty, 2097160, 3, -1', 'EventInstance::setReverbLevel, 2097160, 2, 1.#INF',
                     'EventInstance::setTimelinePosition, 2097160, 1500', 'EventInstance::getDescription, 2097160, 1',
                     'EventInstance::getParameter, 2097160, Speed, 2097161',
                     'EventInstance::setParameterValue, 2097160, Speed, 10', 'ParameterInstance::setValue, 2097161, 3',
                     'EventInstance::stop, 2097160, 0', 'EventInstance::release, 2097160'],
        'mixer': ['Bus::setVolume, 2097154, 2.5', 'Bus::setFaderLevel, 2097154, 0.5', 'Bus::setPaused, 2097154, false',
                  'Bus::setMute, 2097154, true', 'Bus::stopAllEvents, 2097154, 1', 'Bus::lockChannelGroup, 2097154',
                  'Bus::getChannelGroup, 2097154, 0x1234', 'Bus::unlockChannelGroup, 2097154',
                  'VCA::setVolume, 2097155, 0', 'VCA::setFaderLevel, 2097155, 1'],
        'legacy': ['EventInstance::getCue, 7, Key, 9', 'CueInstance::trigger, 9', 'EventInstance::getVolume, 7, 1, 1',
                   '# comment', '   ', 'EventInstance::getCueByIndex, 8, 0, 9\r', 'CueInstance::trigger, 9\r'],
        'old_listener': ['System::setListenerAttributes, %s' % attributes],
        'loads': ['System::loadBankMemory, 0x7f0012345640, 4096, 1, 0, 2097152', 'System::loadBankCustom, {}, 1, 2097156',
                  'System::getBank, %s, 2097152' % guid, 'System::getBankByID, %s, 2097156' % guid,
                  'System::registerPlugin', 'System::unregisterPlugin, Zevo Echo'],
        'lists': ['System::getBankCount, 3', 'System::getBankList, 8, 3', 'System::getBankListItem, 2, 2097152',
                  'Bank::getEventCount, 2097152, 4', 'Bank::getEventList, 2097152, 16, 4',
                  'Bank::getEventListItem, 2097152, 0, %s, 2097153' % guid, 'Bank::getBusCount, 2097152, 2',
                  'Bank::getBusList, 2097152, 1, 1', 'Bank::getBusListItem, 2097152, 1, %s, 2097154' % guid,
                  'Bank::getVCACount, 2097152, 0', 'Bank::getVCAList, 2097152, 0, 0',
                  'Bank::getVCAListItem, 2097152, 2, %s, 2097155' % guid,
                  'EventInstance::getParameterCount, 2097160, 1'],
    }
    versions = {'old_listener': 1}
    return {name: bytes([versions.get(name, 3)]) + '\n'.join(body).encode() for name, body in lines.items()}


def replay_load_seeds():
    """Capture files as a runtime replays them: each parser seed's lines between a version and two frames,
    a whole load-create-start-release flow, a newer format and a last line without its line feed."""
    guid = '{0123abcd-ef01-a2b3-c4d5-e6f708192a3b}'
    head = b'Playback::frame, 0\nPlayback::version, 2, 67846\n'
    seeds = {name: head + body[1:] + b'\nPlayback::frame, 4800\n' for name, body in command_parser_seeds().items()}
    flow = ['System::loadBankFile, sub/missing.bank, 0, 100', 'Playback::loadBankFinished, %s, 100, 0' % guid,
            'System::getEventByID, {11111111-2222-3333-4444-555555555555}, 101',
            'EventDescription::createInstance, 101, 102', 'EventInstance::start, 102', 'Playback::frame, 4800',
            'EventInstance::setTimelinePosition, 102, 250', 'CueInstance::trigger, 9',
            'EventDescription::loadSampleData, 101', 'System::flushSampleLoading', 'Playback::frame, 9600',
            'EventInstance::release, 102', 'Playback::frame, 9600']
    seeds['flow'] = head + '\n'.join(flow).encode() + b'\n'
    seeds['newer_format'] = b'Playback::version, 9, 67846\n'
    seeds['no_final_line_feed'] = head + b'System::setNumListeners, 3'
    return seeds


def monitoring_seeds():
    """Monitoring records as a game writes them; the first byte picks the record: 0 system, 1 event
    instances, 2 mixer levels."""
    def x16(v):
        return struct.pack('<H', v) if v <= 0x7FFF else struct.pack('<I', ((v >> 15) << 16) | 0x8000 | (v & 0x7FFF))

    def varint(v):
        out = bytearray()
        while True:
            out.append((v & 0x7F) | (0x80 if v > 127 else 0))
            v >>= 7
            if v == 0:
                return bytes(out)

    def guid(n):
        return struct.pack('<IHH', n, 0, 0) + bytes(7) + bytes([n & 0xFF])

    attributes = struct.pack('<12f', 1, 2, -3, 0, 0, 0, 0, 0, 1, 0, 1, 0)
    levels = bytes([2]) + struct.pack('<4H', 16384, 8192, 65535, 0)

    def system(version):
        body = struct.pack('<IQ', version, 96000)
        body += (bytes([2]) + attributes * 2) if version >= 2 else attributes
        body += x16(1) + struct.pack('<I', 4000000) + x16(10666) + struct.pack('<I', ((20000 >> 15) << 16) | 0x8000 | (20000 & 0x7FFF))
        body += struct.pack('<5f', 0.5, 0.25, 0, 1.5, 0.75)
        if version >= 3:
            body += struct.pack('<3Q', 100, 2000, 7)
        return bytes([0]) + body

    def events(version):
        models = struct.pack('<i', 2) + guid(1) + varint(4) + varint(3) + varint(1) + varint(2) + varint(1)
        models += guid(2) + varint(2) + varint(1)
        instance = struct.pack('<I', 0x20001) + x16(0x20 | 0x80 | 0x100 | 0x800 | 0x1) + attributes
        instance += varint(1501) + varint(3) + varint(4) + varint(1) + struct.pack('<I', 77)
        instance += struct.pack('<I', 0x30001) + guid(9) + varint(1) + varint(2)
        plain = struct.pack('<I', 0x20002) + x16(0x4) + varint(1) + varint(1) + varint(1) + varint(2)
        body = struct.pack('<IQ', version, 48000) + models + struct.pack('<i', 2) + instance + plain
        body += struct.pack('<i', 1) + guid(5) + struct.pack('<i', 2) + struct.pack('<2f', 0.5, 1.0)
        if version >= 3:
            body += struct.pack('<i', 1) + guid(7) + x16(48000) + x16(1)
        return bytes([1]) + body

    def mixer():
        effects = struct.pack('<i', 2) + guid(3) + bytes([3]) + struct.pack('<I', 0x40001) + levels + guid(4) + bytes([0])
        loudness = struct.pack('<i', 1) + guid(6) + x16(0) + struct.pack('<72f', *([-23.0] * 5 + [1.0] * 66 + [-1.5]))
        buses = struct.pack('<i', 2) + guid(1) + bytes([0xF]) + struct.pack('<I', 0x40001) + x16(350) + x16(10)
        buses += levels + levels + guid(2) + bytes([0])
        return bytes([2]) + struct.pack('<IQ', 1, 5) + effects + loudness + buses

    return {
        'system_v1': system(1), 'system_v2': system(2), 'system_v3': system(3),
        'events_v2': events(2), 'events_v3': events(3), 'mixer_v1': mixer(),
    }


def liveupdate_packet_seeds():
    """Packet streams of one peer into a game: init packets, command packets behind an accepted init, and
    monitoring message and data packets."""
    def packet(ptype, subtype, body, version=0):
        return struct.pack('<IIBBBB', 12 + len(body), 0, ptype, subtype, version, 0) + body

    def init(version, count=258, code=2, rejected=0):
        return packet(6, 1, struct.pack('<IIB', count, code, rejected), version)

    def guid(n):
        return struct.pack('<IHH', n, 0, 0) + bytes(7) + bytes([n & 0xFF])

    def command(subtype, index, payload):
        return packet(6, subtype, struct.pack('<I', index) + payload)

    def message(sub, enabled, mtype=0):
        return packet(8, 0, struct.pack('<III', mtype, sub, enabled) + bytes(16), 3)

    singleton = bytes(16)
    record = guid(3) + struct.pack('<QII', 0x1122334455667788, 88, 3)
    return {
        'init': init(1),
        'init_obsolete': init(0),
        'init_twice': init(1) + init(1),
        'init_short': packet(6, 1, struct.pack('<I', 258), 1),
        'create_vca': init(1) + command(0, 25, singleton + guid(7)),
        'sync_finished': init(1) + command(3, 36, singleton),
        'connect_time_hash': init(1) + command(3, 227, struct.pack('<I', 1) + record + singleton),
        'load_time_hash': init(1) + command(2, 228, record + singleton),
        'trailing_byte': init(1) + command(0, 36, singleton + b'\x00'),
        'unknown_type': init(1) + command(0, 258, b'\x01\x02') + command(0, 36, singleton),
        'before_init': command(0, 36, singleton) + init(1),
        'messages': message(6, 1) + message(7, 1) + message(2, 1, 1) + packet(8, 0, bytes(8), 3),
        'monitoring_data': packet(8, 1, struct.pack('<IQ', 3, 96000) + bytes(64), 3) +
                           packet(8, 6, struct.pack('<IQ', 1, 48000) + bytes(12), 3),
    }


def dls_seeds():
    """Small DLS collections: a melodic instrument with articulation, a drum kit with a key group, 8- and
    16-bit waves, one looped; and one whose counts do not match its lists."""
    def lst(kind, chunks):
        return chunk(b'LIST', kind + b''.join(chunks))

    def wave(bits, frames, loop):
        fmt = struct.pack('<HHIIHH', 1, 1, 22050, 22050 * bits // 8, bits // 8, bits)
        data = bytes((i * 37) & 255 for i in range(frames * bits // 8))
        wsmp = struct.pack('<IHhiII', 20, 60, 3, 0, 0, 1 if loop else 0)
        if loop:
            wsmp += struct.pack('<IIII', 16, 0, 4, frames // 2)
        return lst(b'wave', [chunk(b'fmt ', fmt), chunk(b'wsmp', wsmp), chunk(b'data', data),
                             lst(b'INFO', [chunk(b'INAM', b'w\0')])])

    def region(low, high, group, index):
        return lst(b'rgn ', [chunk(b'rgnh', struct.pack('<6H', low, high, 0, 127, 0, group)),
                             chunk(b'wlnk', struct.pack('<HHII', 0, 0, 1, index))])

    art = lst(b'lart', [chunk(b'art1', struct.pack('<II', 8, 2) + struct.pack('<HHHHi', 0, 0, 518, 0, -600000)
                                + struct.pack('<HHHHi', 0, 0, 522, 0, 500 * 65536))])

    def collection(instruments, waves, declared_instruments=None, declared_waves=None):
        body = b'DLS ' + chunk(b'colh', struct.pack('<I', len(instruments) if declared_instruments is None
                                                     else declared_instruments))
        body += lst(b'lins', instruments)
        body += chunk(b'ptbl', struct.pack('<II', 8, len(waves) if declared_waves is None else declared_waves)
                      + b'\0' * 4 * len(waves))
        body += lst(b'wvpl', waves)
        return chunk(b'RIFF', body)

    piano = lst(b'ins ', [chunk(b'insh', struct.pack('<III', 2, 0, 0)),
                          lst(b'lrgn', [region(0, 59, 0, 0), region(60, 127, 0, 1)]), art])
    kit = lst(b'ins ', [chunk(b'insh', struct.pack('<III', 1, 0x80000000, 0)), art,
                        lst(b'lrgn', [region(42, 46, 1, 0)])])
    waves = [wave(8, 64, False), wave(16, 96, True)]
    return {
        'dls_collection': bytes([SAMPLE]) + collection([piano, kit], waves),
        'dls_counts_mismatch': bytes([SAMPLE]) + collection([piano, kit], waves, 5, 1),
    }


def dls_collection_seeds():
    """The collections of dls_seeds for the dls_collection target (first byte: bit 0 rendered or only opened,
    bits 1-3 polyphony / 4), and a collection that is a MIDI file."""
    seeds = {}
    for name, data in dls_seeds().items():
        seeds[name + '_rendered'] = bytes([0x01]) + data[1:]
        seeds[name + '_opened_8_voices'] = bytes([0x04]) + data[1:]
    seeds['collection_is_a_song'] = bytes([0x01]) + midi_seeds()['song_smpte'][1:]
    return seeds


def peak_data_seeds():
    """Peak-data cache files as the audio bin writes them: a big-endian header (time stamp, channels, total
    frames), the record (block count, frames per peak) and the peaks as little-endian floats, min and max per
    block and channel; a long one gets coarser levels when read."""
    def peak_file(stamp, channels, frames, frames_per_peak):
        blocks = math.ceil(frames / frames_per_peak)
        values = []
        for b in range(blocks):
            for c in range(channels):
                v = 0.5 + 0.4 * math.sin(b * 0.01 * (c + 1))
                values += [min(v, 0.5), max(v, 0.5)]
        head = struct.pack('>IIIIiI', 0x48444B50, 1, 12, stamp, channels, frames)
        record = struct.pack('>IIIId', 0x43444B50, 2, 4 * len(values) + 8, blocks, frames_per_peak)
        return head + record + struct.pack('<%df' % len(values), *values)

    return {
        'mono_short': peak_file(1700000000, 1, 1000, 100.0),
        'stereo_levels': peak_file(1700000000, 2, 250000, 100.0),
        'six_channels_fractional': peak_file(1234567890, 6, 3001, 64.5),
    }


def midi_seeds():
    """Standard MIDI Files for the midi_song target (first byte: bit 0 decoded or only opened, bits 1-3
    polyphony / 4, bit 4 fine updates, bit 5 created as a sample): notes, drums with key groups, controllers, pitch wheel, tempo and text events, SMPTE time."""
    def vlq(v):
        out = [v & 0x7F]
        v >>= 7
        while v:
            out.insert(0, 0x80 | (v & 0x7F))
            v >>= 7
        return bytes(out)

    def track(events):
        body = b''.join(vlq(d) + bytes(e) for d, e in events) + b'\0\xff\x2f\0'
        return b'MTrk' + struct.pack('>I', len(body)) + body

    def smf(division, tracks, fmt=1):
        return b'MThd' + struct.pack('>IHHH', 6, fmt, len(tracks), division) + b''.join(tracks)

    melody = track([(0, [0xFF, 0x51, 3, 0x07, 0xA1, 0x20]), (0, [0xFF, 0x01, 5] + list(b'hello')),
                    (0, [0xB0, 101, 0]), (0, [0xB0, 100, 0]), (0, [0xB0, 6, 12]), (0, [0xB0, 7, 90]),
                    (0, [0x90, 60, 100]), (0, [64, 90]), (120, [0xE0, 0x7F, 0x7F]), (120, [0xB0, 64, 127]),
                    (0, [0x80, 60, 0]), (240, [0xB0, 64, 0]), (0, [0x90, 64, 0])])
    drums = track([(0, [0x99, 42, 100]), (60, [0x99, 46, 100]), (60, [0xC9, 40]), (60, [0x89, 46, 0])])
    smpte = smf((0x100 - 25) << 8 | 40, [track([(0, [0x90, 70, 100]), (500, [0x80, 70, 0])])], 0)
    return {
        'song_stream': bytes([0x01]) + smf(480, [melody, drums]),
        'song_sample_fine': bytes([0x10 | 0x02]) + smf(96, [melody, drums]),
        'song_smpte': bytes([0x01]) + smpte,
    }



def profiler_package_seeds():
    """Entry names of profiler session packages, then the workspace entry: the project's own, a
    foreign one and none, with hostile names among the session files."""
    workspace = object_file('    <object class="Workspace" id="{9f3b2a51-6c1d-4e7a-8b2f-0a1c2d3e4f50}">\n'
                            '    </object>\n')
    foreign = workspace.replace(b'9f3b2a51', b'00000000')
    session = '.user/Profiler/Session/{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}/'
    def package(names, metadata=workspace):
        body = '\n'.join(names).encode()
        return body if metadata is None else body + b'\n--\n' + metadata
    return {
        'one_session': package([session + 'x.xml', session + 'session.graphdata']),
        'plain_user_prefix': package(['user/Profiler/Session/{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}/x.xml']),
        'foreign_workspace': package([session + 'x.xml'], foreign),
        'no_workspace': package([session + 'x.xml'], None),
        'no_sessions': package(['readme.txt']),
        'parent_parts': package([session + '../../../../x', '../x']),
        'absolute_and_drive': package(['/abs', 'C:x', '/' + session + 'y']),
        'backslashes': package(['a\\b', session + 'w\\..\\v']),
    }

def legacy_project_seeds():
    """Legacy ".vkr" projects: the structure the decoder reads, one seed per kind of content, and the
    malformed inputs it must refuse."""
    def project(children):
        return b'<?xml version="1.0"?>\n<project><name>Proj</name><version>4</version>' + children + b'</project>\n'
    definitions = (b'<sounddeffolder><name>master</name>'
                   b'<sounddef><name>S</name><volume_db>-60</volume_db><pitch>0.5</pitch>'
                   b'<waveform><filename>a.wav</filename><weight>100</weight></waveform></sounddef>'
                   b'<sounddef><name>M</name><waveform><filename>a.wav</filename></waveform>'
                   b'<oscillator><type>0</type><frequency>440</frequency></oscillator></sounddef>'
                   b'<sounddeffolder><name>Sub</name><sounddef><name>P</name><programmer/></sounddef>'
                   b'</sounddeffolder></sounddeffolder>')
    event = (b'<event><name>Ev</name><guid>{0b8c6f3e-1111-4a1a-9d3e-000000000001}</guid><mode>x_3d</mode>'
             b'<panlevel3d>1</panlevel3d><volume_db>-60</volume_db><speaker_l>0.5</speaker_l>'
             b'<category>Amb/Wind</category>'
             b'<layer><name>L</name><controlparameter>p</controlparameter>'
             b'<sound><name>S</name><x>0.25</x><width>0.5</width><loopmode>1</loopmode><volume>0.5</volume></sound>'
             b'<envelope><name>E</name><dsp_name>3D Pan Level</dsp_name><parametername>p</parametername>'
             b'<point>0,0,0</point><point>0,1,0,4</point><point>1,1,0</point></envelope>'
             b'<envelope><dsp_name>Foo</dsp_name></envelope></layer>'
             b'<parameter><name>p</name><rangemin>0</rangemin><rangemax>10</rangemax><velocity>1</velocity>'
             b'<sustainpoint><value>0.5</value><enabled>1</enabled></sustainpoint></parameter>'
             b'<parameter><name>(distance)</name><rangemin>1</rangemin><rangemax>20</rangemax></parameter>'
             b'<userproperty><name>u</name><data_int>3</data_int></userproperty></event>')
    groups = (b'<eventgroup><name>G</name>' + event +
              b'<simpleevent><event><name>Ev</name><layer><name>L</name><sound><name>M</name></sound></layer>'
              b'</event><polyphony>2</polyphony></simpleevent>'
              b'<eventgroup><name>Music</name></eventgroup><eventgroup><name>Music</name></eventgroup></eventgroup>')
    structure = (b'<eventcategory><name>Amb</name><volume_db>-60</volume_db><eventcategory><name>Wind</name>'
                 b'</eventcategory></eventcategory>'
                 b'<_PC_builddirectory>out</_PC_builddirectory><_XBOX360_encryptionkey>k</_XBOX360_encryptionkey>'
                 b'<soundbank><name>Bank</name><_XBOX360_banktype>2</_XBOX360_banktype>'
                 b'<waveform><filename>a.wav</filename></waveform></soundbank>'
                 b'<reverbdef><name>Hall</name><_PC_room>-1000</_PC_room><_PC_decay_time>1.5</_PC_decay_time>'
                 b'<set_all_platforms_room>1</set_all_platforms_room><_PS3_room>0</_PS3_room></reverbdef>')
    whole = project(structure + definitions + groups)
    return {
        'whole_project': whole,
        'definitions_only': project(definitions),
        'direct_sounddefs': project(b'<sounddef><name>A</name></sounddef>' + definitions +
                                    b'<sounddef><name>B</name></sounddef>'),
        'event_only': project(b'<eventgroup><name>G</name>' + event + b'</eventgroup>'),
        'empty_parameter_name': project(b'<eventgroup><name>G</name><event><name>E</name>'
                                        b'<parameter><rangemin>0</rangemin></parameter></event></eventgroup>'),
        'value_with_children': project(b'<eventgroup><name>G</name><event><name>E</name>'
                                       b'<priority><a>1</a></priority></event></eventgroup>'),
        'truncated': whole[:len(whole) // 2],
        'mismatched_tags': b'<project><name>P</name><eventgroup><name>G</eventgroup></project>',
        'no_project': b'<workspace><project><filename>a.vkr</filename></project></workspace>',
    }


def legacy_workspace_seeds():
    """Legacy ".zjm" workspaces. The entry writes its input beside it as "self.vkr": a workspace whose first
    project names that file and holds a whole project is read both as the workspace and as the project it lists."""
    projects = legacy_project_seeds()

    def listing(project):
        return project.replace(b'<project>', b'<project><filename>self.vkr</filename>', 1)

    return {
        'lists_itself_whole': listing(projects['whole_project']),
        'lists_itself_events': listing(projects['event_only']),
        'lists_itself_empty_parameter_name': listing(projects['empty_parameter_name']),
        'lists_missing_files': b'<?xml version="1.0"?>\n<workspace><project><filename>a.vkr</filename></project>'
                               b'<project><filename>sub/b.vkr</filename></project><project/></workspace>\n',
        'lists_itself_twice': b'<?xml version="1.0"?>\n<workspace><project><filename>self.vkr</filename></project>'
                              b'<project><filename>./self.vkr</filename></project></workspace>\n',
        'truncated': listing(projects['whole_project'])[:300],
    }


def script_server_seeds():
    """Input of a script console client (first byte: bit 0 the server's token and a NUL go first, bit 1 the rest
    comes in two writes): complete and unfinished scripts, a syntax error, a character split between writes,
    a wrong token and an unproven client sending more than the server keeps."""
    return {
        'complete_script': b'\x01' + b'var total = 1 + 2;\ntotal * 3\n',
        'unfinished_function': b'\x01' + b'function f(a) {\n  return a +\n',
        'syntax_error': b'\x01' + b'if (( {\n',
        'split_character': b'\x03' + 'print("h\u00e9llo \u20ac")\n'.encode('utf-8'),
        'nul_in_text': b'\x01' + b'1;\x002;\n',
        'wrong_token': b'\x00' + b'0123456789abcdef\x00print(1)\n',
        'unproven_and_long': b'\x00' + b'A' * 5000,
    }


def bank_sound_info_seeds():
    """The expected entry count (2 bytes) and a bank: its project list with the sample-data table, then the
    sample-data chunk; the table's control value in its 16- and 32-bit forms, a chunk-less bank and a short one."""
    def bank(count, wide=False, with_data=True, pad=0):
        control = count << 1 | 1
        head = (struct.pack('<HH', 0x8000 | (control & 0x7FFF), control >> 15) if wide
                else struct.pack('<H', control))
        table = head + struct.pack('<H', 8) + b''.join(struct.pack('<II', 32 * i, 16) for i in range(count))
        body = b'PROJ' + chunk(b'BNKI', b'\0' * 12) + chunk(b'SNDH', table)
        proj = chunk(b'LIST', body)
        rest = proj + chunk(b'PAD ', b'\0' * pad) if pad else proj
        if with_data:
            rest += chunk(b'SND ', b'\0' * 24 + b'VQZ5' + b'\0' * (32 * count))
        return struct.pack('<H', count) + riff_qrx(rest)

    def riff_qrx(body):
        return b'RIFF' + struct.pack('<I', 4 + len(body)) + b'QRX ' + body

    whole = bank(2)
    return {
        'one_entry': bank(1),
        'two_entries': whole,
        'wide_control': bank(3, wide=True),
        'padded_before_data': bank(1, pad=5),
        'no_sample_data': bank(2, with_data=False),
        'truncated': whole[:len(whole) - 20],
        'count_mismatch': struct.pack('<H', 4) + whole[2:],
    }


def tfs_workspace_description_seeds():
    """Workspace descriptions as the access component writes them: without folders, with an active and a
    cloaked folder, with blanks in the names, and one cut inside its folder list."""
    head = ('WorkspaceName: {name}\nServerPath: http://tfs:8080/Collection\nOwner: {owner}\n'
            'ComputerName: STUDIO-PC\nLocation: Local\nFileTime: Current\nComment: {comment}')
    folders = ('\nWorking Folders:\nStatus: Active\nSource Control Folder: $/Games/MyGame\n'
               'Local Folder: /home/sound/MyGame\nStatus: Cloaked\nSource Control Folder: $/Games/MyGame/Art\n'
               'Local Folder: /home/sound/MyGame/Art')
    plain = head.format(name='MyGame-STUDIO', owner='anna', comment='')
    full = head.format(name='My Workspace', owner='sound team', comment='made by the tool') + folders
    return {
        'no_folders': plain.encode(),
        'two_folders': full.encode(),
        'server_location': plain.replace('Location: Local', 'Location: Server').encode(),
        'cut_in_folders': full[:len(full) - 40].encode(),
    }


def write(folder, files, keep=False):
    """Writes the files into the folder; without `keep` the folder holds nothing else afterwards."""
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def bank_seeds(build, folder):
    if not os.path.isfile(os.path.join(build, 'build.ninja')):
        print('bank_load seeds kept: no configured build in %s' % build)
        return
    subprocess.run(['cmake', '--build', build, '-j', '3', '--target', 'zevo_make_bank_seeds'], check=True)
    write(folder, {})
    subprocess.run([os.path.join(build, 'bin', 'zevo_make_bank_seeds'), folder], check=True)


# Encodings of the tool's encoding settings, as the bank seeds name them.
EXAMPLE_ENCODINGS = [('pcm', 0), ('zadpcm', 1), ('xma', 2), ('vorbis', 3), ('at9', 4)]


def set_encoding(xml, code):
    """An encoding setting's object file with its format set to `code`."""
    value = '<property name="encodingFormat">\n            <value>%d</value>\n        </property>' % code
    made, count = re.subn(r'<property name="encodingFormat">\s*<value>\d+</value>\s*</property>', value, xml)
    if count:
        return made
    return re.sub(r'(<object class="EncodingSetting"[^>]*>)', lambda m: m.group(1) + '\n        ' + value, xml,
                  count=1)


def example_bank_seeds(build, folders, cache_folder):
    """Banks of the bundled example project, built by the tool's command line with every encoding set on all of
    its encoding settings; an encoding the machine cannot build (a platform kit missing) is left out, and so is a
    bank the same as one of an earlier encoding (a platform that stores the encoding as another). The smallest
    cache files of each build's sample-bank library are seeds of the cache entry."""
    seen = set()
    tool = os.path.join(build, 'bin', 'zevosarnel')
    example = os.path.join(REPO, 'examples', 'Example')
    if not os.path.isfile(os.path.join(build, 'build.ninja')) or not os.path.isdir(example):
        print('example bank seeds kept: no configured build in %s' % build)
        return
    subprocess.run(['cmake', '--build', build, '-j', '3', '--target', 'zevosarnel'], check=True)
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    for name, code in EXAMPLE_ENCODINGS:
        with tempfile.TemporaryDirectory() as work:
            project = os.path.join(work, 'Example')
            shutil.copytree(example, project)
            settings = os.path.join(project, 'Metadata', 'EncodingSetting')
            for entry in os.listdir(settings):
                path = os.path.join(settings, entry)
                with open(path, encoding='utf-8') as f:
                    xml = f.read()
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(set_encoding(xml, code))
            kavro = [e for e in os.listdir(project) if e.endswith('.kavro')][0]
            done = subprocess.run([tool, '-build', os.path.join(project, kavro)], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=600)
            banks = []
            for top, _, files in os.walk(os.path.join(project, 'Build')):
                banks += [os.path.join(top, e) for e in files if e.endswith('.bank')]
            if done.returncode != 0 or not banks:
                print('example banks with %s encoding left out: the build did not complete' % name)
                continue
            for path in sorted(banks):
                seed = 'example_%s_%s' % (name, re.sub(r'[^A-Za-z0-9]+', '_', os.path.basename(path)[:-5]))
                with open(path, 'rb') as f:
                    data = f.read()
                if data in seen:
                    continue
                seen.add(data)
                for folder in folders:
                    write(folder, {seed: data}, keep=True)
            cached = []
            for top, _, files in os.walk(os.path.join(project, '.cache')):
                cached += [os.path.join(top, e) for e in files if e.endswith('.fobj')]
            for i, path in enumerate(sorted(cached, key=lambda p: (os.path.getsize(p), p))[:4]):
                with open(path, 'rb') as f:
                    data = f.read()
                if data not in seen:
                    seen.add(data)
                    write(cache_folder, {'example_%s_%d' % (name, i): data}, keep=True)


def vorbis_seeds(build, corpus):
    if not os.path.isfile(os.path.join(build, 'build.ninja')):
        print('Vorbis seeds kept: no configured build in %s' % build)
        return
    subprocess.run(['cmake', '--build', build, '-j', '3', '--target', 'zevo_make_vorbis_seeds'], check=True)
    packets = os.path.join(corpus, 'vorbis_packets')
    containers = os.path.join(corpus, 'vorbis_container')
    write(packets, {})
    write(containers, {})
    # The general container target keeps the seeds written above and gains whole Vorbis containers.
    subprocess.run([os.path.join(build, 'tests', 'zevo_make_vorbis_seeds'), packets, containers,
                    os.path.join(corpus, 'vqz5_container')], check=True)
    shutil.rmtree(os.path.join(containers, 'cache'), ignore_errors=True)


def tracker_seeds(build, fuzz_root):
    if not os.path.isfile(os.path.join(build, 'build.ninja')):
        print('Tracker seeds kept: no configured build in %s' % build)
        return
    subprocess.run(['cmake', '--build', build, '-j', '3', '--target', 'zevo_make_tracker_seeds'], check=True)
    for name in ('mod_song', 's3m_song', 'xm_song', 'it_song'):
        write(os.path.join(fuzz_root, 'corpus', name), {})
    subprocess.run([os.path.join(build, 'bin', 'zevo_make_tracker_seeds'), fuzz_root], check=True)


def migration_seeds(build, fuzz_root):
    if not os.path.isfile(os.path.join(build, 'build.ninja')):
        print('Migration seeds kept: no configured build in %s' % build)
        return
    subprocess.run(['cmake', '--build', build, '-j', '3', '--target', 'zevo_make_migration_seeds'], check=True)
    folder = os.path.join(fuzz_root, 'corpus', 'schema_migration')
    write(folder, {})
    subprocess.run([os.path.join(build, 'bin', 'zevo_make_migration_seeds'), folder], check=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, 'build')
    corpus = os.path.join(ROOT, 'corpus')
    regressions = os.path.join(ROOT, 'regressions')
    seeds = sound_seeds()
    seeds.update(file_codec_seeds())
    seeds.update(mp3_sound_seeds())
    seeds.update(ogg_sound_seeds())
    seeds.update(sox_aiff_seeds())
    seeds.update(dls_seeds())
    write(os.path.join(corpus, 'sound_create'), seeds)
    write(os.path.join(corpus, 'playlist_file'), playlist_file_seeds())
    write(os.path.join(corpus, 'midi_song'), midi_seeds())
    write(os.path.join(corpus, 'dls_collection'), dls_collection_seeds())
    write(os.path.join(corpus, 'bank_cache'), bank_cache_seeds())
    write(os.path.join(corpus, 'tag_reader'), tag_seeds())
    mpeg_open, mpeg_frame = mpeg_seeds()
    write(os.path.join(corpus, 'mpeg_open'), mpeg_open)
    write(os.path.join(corpus, 'mpeg_frame'), mpeg_frame)
    write(os.path.join(corpus, 'ogg_vorbis'), ogg_seeds())
    # The inputs fuzzing found are kept beside the ones made here.
    write(os.path.join(regressions, 'sound_create'), sound_regressions(), keep=True)
    write(os.path.join(corpus, 'profile_packets'), profile_seeds())
    write(os.path.join(corpus, 'object_file'), object_seeds())
    write(os.path.join(corpus, 'profiler_package'), profiler_package_seeds())
    write(os.path.join(corpus, 'peak_data'), peak_data_seeds())
    # The project target replaces an event folder's file: object files are its seeds too.
    write(os.path.join(corpus, 'project_open'), object_seeds())
    write(os.path.join(corpus, 'schema_models'), schema_seeds())
    write(os.path.join(corpus, 'object_file_merge'), object_merge_seeds())
    write(os.path.join(corpus, 'legacy_project'), legacy_project_seeds())
    write(os.path.join(corpus, 'legacy_workspace'), legacy_workspace_seeds())
    write(os.path.join(corpus, 'script_server'), script_server_seeds())
    containers = vqz_seeds()
    containers.update(vqz_mpeg_seeds())
    write(os.path.join(corpus, 'vqz5_container'), containers)
    write(os.path.join(corpus, 'sound_file'), sound_file_seeds(seeds, containers))
    write(os.path.join(corpus, 'command_parser'), command_parser_seeds())
    write(os.path.join(corpus, 'replay_load'), replay_load_seeds())
    write(os.path.join(corpus, 'monitoring_records'), monitoring_seeds())
    write(os.path.join(corpus, 'liveupdate_packets'), liveupdate_packet_seeds())
    write(os.path.join(corpus, 'bank_sound_info'), bank_sound_info_seeds())
    write(os.path.join(corpus, 'tfs_workspace_description'), tfs_workspace_description_seeds())
    bank_seeds(os.path.abspath(build), os.path.join(corpus, 'bank_load'))
    # The manager's loader reads the same files.
    bank_seeds(os.path.abspath(build), os.path.join(corpus, 'bank_manager_load'))
    example_bank_seeds(os.path.abspath(build), [os.path.join(corpus, 'bank_load'),
                                                os.path.join(corpus, 'bank_manager_load')],
                       os.path.join(corpus, 'bank_cache'))
    vorbis_seeds(os.path.abspath(build), corpus)
    tracker_seeds(os.path.abspath(build), ROOT)
    migration_seeds(os.path.abspath(build), ROOT)
    return 0


if __name__ == '__main__':
    sys.exit(main())
