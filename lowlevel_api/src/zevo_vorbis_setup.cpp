// Unpacking a Vorbis setup header into one block. The same code measures (a counting arena) and unpacks, so the
// measured size is exact.
#include "zevo_vorbis_decoder.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

// Splits the word into a 21-bit mantissa, a 10-bit exponent biased by 788 and a sign in the top
// bit. The mantissa is an integer without a hidden leading one: 0x62800001 has mantissa 1 and
// exponent 788, giving 1 * 2^0 = 1.0.
float float32Unpack(uint32_t x) noexcept
{
    double mantissa = (double)(x & 0x1FFFFF);
    int exponent = (int)((x & 0x7FE00000u) >> 21);
    if (x & 0x80000000u)
        mantissa = -mantissa;
    return (float)ldexp(mantissa, exponent - 788);
}

/// Scratch for one codebook: lengths of every entry and the multiplicands.
struct CodebookScratch
{
    int8_t* lengths = nullptr;
    uint16_t* multiplicands = nullptr;
    // Frees both buffers on whichever return leaves unpackCodebook, so its error paths need no
    // cleanup. free accepts the null left by a codebook without multiplicands.
    ~CodebookScratch()
    {
        free(lengths);
        free(multiplicands);
    }
};

// Reads one codebook into heap scratch, then lets buildDecodeTables draw the lasting tables from
// the arena. That call is made in the measuring pass too, because its requests are part of the
// size being counted.
int unpackCodebook(VorbisCodebook* book, VorbisBitReader* r, VorbisArena* arena) noexcept
{
    if (r->read(24) != 0x564342)
        return VORBIS_ERR_BAD_SETUP;
    int64_t dims = r->read(16), entries = r->read(24);
    // The entry limit keeps entry numbers within the int16_t of mEntryIndex. A failed read is
    // negative and is caught by the same test.
    if (dims <= 0 || entries <= 0 || entries > 32767 || dims > 255)
        return VORBIS_ERR_BAD_SETUP;
    book->mDimensions = (int)dims;
    book->mEntries = (int)entries;
    CodebookScratch s;
    s.lengths = (int8_t*)malloc((size_t)entries);
    if (!s.lengths)
        return VORBIS_ERR_GENERIC;
    int64_t ordered = r->read(1);
    if (ordered < 0)
        return VORBIS_ERR_BAD_SETUP;
    int used = 0, maxLength = 0;
    if (ordered) {
        int64_t length = r->read(5);
        if (length < 0)
            return VORBIS_ERR_BAD_SETUP;
        // The stream stores the length minus one, so the first length is 1 to 32.
        length++;
        int at = 0;
        while (at < entries) {
            // Each count says how many of the next entries share the current length, in just
            // enough bits for the entries left. Six entries starting at length 2 with counts 2 and
            // 4 get lengths 2, 2, 3, 3, 3, 3. Three bits can also say 7, hence the check against
            // the remainder. A count of 0 skips a length, and the limit of 32 ends a run of zeros.
            int64_t number = r->read(vorbisIlog((uint32_t)(entries - at)));
            if (number < 0 || number > entries - at || length > 32)
                return VORBIS_ERR_BAD_SETUP;
            memset(s.lengths + at, (int)length, (size_t)number);
            at += (int)number;
            if (number > 0 && length > maxLength)
                maxLength = (int)length;
            length++;
        }
        // The ordered form cannot mark an entry as unused, so the used count is the full count.
        used = (int)entries;
    } else {
        int64_t sparse = r->read(1);
        if (sparse < 0)
            return VORBIS_ERR_BAD_SETUP;
        for (int i = 0; i < entries; i++) {
            if (sparse) {
                int64_t flag = r->read(1);
                if (flag < 0)
                    return VORBIS_ERR_BAD_SETUP;
                // Length 0 marks an unused entry for buildDecodeTables. It must be written
                // explicitly because malloc leaves the buffer uninitialised.
                if (!flag) {
                    s.lengths[i] = 0;
                    continue;
                }
            }
            int64_t length = r->read(5);
            if (length < 0)
                return VORBIS_ERR_BAD_SETUP;
            s.lengths[i] = (int8_t)(length + 1);
            used++;
            if (length + 1 > maxLength)
                maxLength = (int)length + 1;
        }
    }
    book->mUsedEntries = used;
    book->mMaxLength = maxLength;
    int64_t lookup = r->read(4);
    int quantvals = 0;
    if (lookup == 1) {
        // The initialisers run left to right, which is the stream order. The 64-bit type keeps a
        // 32-bit value with its top bit set, a negative float, distinct from a failed read. A set
        // sequence flag is refused along with a failed one.
        int64_t minimum = r->read(32), delta = r->read(32), valueBits = r->read(4), sequence = r->read(1);
        if (minimum < 0 || delta < 0 || valueBits < 0 || sequence != 0)
            return VORBIS_ERR_BAD_SETUP;
        book->mMinValue = float32Unpack((uint32_t)minimum);
        book->mDeltaValue = float32Unpack((uint32_t)delta);
        book->mValueBits = (int)valueBits + 1;
        // Four dimensions of 4 bits make 16 and pass; five make 20 and are refused. The limit also
        // holds a multiplicand to 16 bits, so the cast to uint16_t below loses nothing.
        if (book->mDimensions * book->mValueBits > 16)
            return VORBIS_ERR_BAD_SETUP;
        // The multiplicand count is not in the stream but follows from the codebook's shape: 81
        // entries of 4 dimensions give 3, since 3^4 = 81.
        quantvals = lookup1Values(book->mEntries, book->mDimensions);
        // At least one element is requested, because malloc(0) may return null and would look like
        // a failure.
        s.multiplicands = (uint16_t*)malloc(sizeof(uint16_t) * (size_t)(quantvals ? quantvals : 1));
        if (!s.multiplicands)
            return VORBIS_ERR_GENERIC;
        for (int i = 0; i < quantvals; i++) {
            int64_t v = r->read(book->mValueBits);
            if (v < 0)
                return VORBIS_ERR_BAD_SETUP;
            s.multiplicands[i] = (uint16_t)v;
        }
    } else if (lookup != 0) {
        // Reached for other lookup types and also for a failed read, which is negative.
        return VORBIS_ERR_BAD_SETUP;
    }
    book->mLookupType = (int)lookup;
    return book->buildDecodeTables(s.lengths, quantvals, s.multiplicands, arena);
}

// Reads the partition classes, then the class records, then the X positions, and finally derives
// the sort order and neighbours from them. It draws nothing from the arena, so the measuring pass
// can run it on a scratch record.
int unpackFloor1(VorbisFloor1* f, int codebooks, VorbisBitReader* r) noexcept
{
    int64_t partitions = r->read(5);
    if (partitions < 0)
        return VORBIS_ERR_BAD_SETUP;
    f->partitions = (int)partitions;
    // Stays -1 when there are no partitions, so that no class record is read.
    int maxClass = -1;
    for (int i = 0; i < f->partitions; i++) {
        int64_t c = r->read(4);
        if (c < 0)
            return VORBIS_ERR_BAD_SETUP;
        f->partitionClass[i] = (uint8_t)c;
        if (c > maxClass)
            maxClass = (int)c;
    }
    // Records are present for each class number up to the highest used, including numbers no
    // partition refers to. Skipping one would shift the reads after it.
    for (int c = 0; c <= maxClass; c++) {
        int64_t dims = r->read(3), sub = r->read(2);
        if (dims < 0 || sub < 0)
            return VORBIS_ERR_BAD_SETUP;
        f->classDimensions[c] = (uint8_t)(dims + 1);
        f->classSubclasses[c] = (uint8_t)sub;
        f->classMasterBook[c] = 0;
        if (sub) {
            int64_t master = r->read(8);
            if (master < 0 || master >= codebooks)
                return VORBIS_ERR_BAD_SETUP;
            f->classMasterBook[c] = (uint8_t)master;
        }
        for (int k = 0; k < (1 << sub); k++) {
            int64_t book = r->read(8);
            // Books are stored plus one, so 0 becomes -1, meaning no book, and 5 becomes book 4.
            if (book < 0 || book - 1 >= codebooks)
                return VORBIS_ERR_BAD_SETUP;
            f->subclassBooks[c][k] = (int16_t)(book - 1);
        }
    }
    int64_t mult = r->read(2), range = r->read(4);
    if (mult < 0 || range < 0)
        return VORBIS_ERR_BAD_SETUP;
    f->multiplier = (int)mult + 1;
    f->rangeBits = (int)range;
    f->x[0] = 0;
    // The two end points are implied, not read. With at most 15 range bits the upper one is 32768,
    // which still fits uint16_t.
    f->x[1] = (uint16_t)(1 << range);
    // At most 31 partitions of 8 values join the two end points, 250 in all, so point indices fit
    // the uint8_t tables below.
    f->values = 2;
    for (int i = 0; i < f->partitions; i++) {
        int c = f->partitionClass[i];
        for (int j = 0; j < f->classDimensions[c]; j++) {
            int64_t x = r->read((int)range);
            if (x < 0 || x >= (1 << range) || f->values >= (int)(sizeof(f->x) / sizeof(f->x[0])))
                return VORBIS_ERR_BAD_SETUP;
            f->x[f->values++] = (uint16_t)x;
        }
    }
    // Points in ascending X, and each later point's nearest neighbours among the points before it.
    for (int i = 0; i < f->values; i++)
        f->sortedOrder[i] = (uint8_t)i;
    // Insertion sort of the indices; x itself stays in stream order, which the neighbour search
    // below depends on. The strict comparison leaves equal positions in list order.
    for (int i = 1; i < f->values; i++)
        for (int j = i; j > 0 && f->x[f->sortedOrder[j - 1]] > f->x[f->sortedOrder[j]]; j--) {
            uint8_t t = f->sortedOrder[j];
            f->sortedOrder[j] = f->sortedOrder[j - 1];
            f->sortedOrder[j - 1] = t;
        }
    // Starts at 2 because the end points have no neighbours. For x = 0, 128, 64, 32, 96, the point
    // 96 gets low index 2 (64) and high index 1 (128).
    for (int i = 2; i < f->values; i++) {
        int low = 0, high = 1, lx = -1, hx = 1 << 30;
        for (int j = 0; j < i; j++) {
            if (f->x[j] > lx && f->x[j] < f->x[i]) {
                low = j;
                lx = f->x[j];
            }
            if (f->x[j] < hx && f->x[j] > f->x[i]) {
                high = j;
                hx = f->x[j];
            }
        }
        f->lowNeighbour[i] = (uint8_t)low;
        f->highNeighbour[i] = (uint8_t)high;
    }
    return 0;
}

int unpackResidue(VorbisResidue* res, int codebooks, VorbisBitReader* r) noexcept
{
    // The five fields are read in stream order by the left-to-right initialisers and checked
    // together afterwards.
    int64_t begin = r->read(24), end = r->read(24), size = r->read(24), classes = r->read(6), book = r->read(8);
    if (begin < 0 || end < 0 || size < 0 || classes < 0 || book < 0 || book >= codebooks)
        return VORBIS_ERR_BAD_SETUP;
    res->begin = (int)begin;
    res->end = (int)end;
    res->partitionSize = (int)size + 1;
    // Six bits plus one give 1 to 64 classifications, the size of the cascade and books arrays.
    res->classifications = (int)classes + 1;
    res->classBook = (int)book;
    res->passes = 0;
    for (int c = 0; c < res->classifications; c++) {
        // The cascade is a bit mask of the passes that have a book: three low bits, then five high
        // bits only if the flag is set. High 2 and low 5 give 2 * 8 + 5 = 21, so passes 0, 2 and 4
        // read a book below.
        int64_t low = r->read(3), flag = r->read(1), high = 0;
        if (low < 0 || flag < 0)
            return VORBIS_ERR_BAD_SETUP;
        if (flag && (high = r->read(5)) < 0)
            return VORBIS_ERR_BAD_SETUP;
        res->cascade[c] = (uint8_t)(high * 8 + low);
    }
    // A second loop is needed because the stream holds the cascades of all classifications before
    // the first book number.
    for (int c = 0; c < res->classifications; c++)
        for (int k = 0; k < 8; k++) {
            res->books[c][k] = -1;
            if (res->cascade[c] & (1 << k)) {
                int64_t b = r->read(8);
                if (b < 0 || b >= codebooks)
                    return VORBIS_ERR_BAD_SETUP;
                res->books[c][k] = (int16_t)b;
                // Ends as the highest pass with a book plus one: 5 for a lone cascade of 21, and 0
                // when no classification has a book.
                if (k + 1 > res->passes)
                    res->passes = k + 1;
            }
        }
    return 0;
}

// Needs the floor and residue counts in s, and its residue records, to be set already, since the
// submaps are checked against them.
int unpackMapping(VorbisMapping* m, int channels, const VorbisSetup* s, VorbisBitReader* r) noexcept
{
    if (r->read(16) != 0)
        return VORBIS_ERR_BAD_SETUP;
    int64_t flag = r->read(1);
    if (flag < 0)
        return VORBIS_ERR_BAD_SETUP;
    m->submaps = 1;
    if (flag) {
        int64_t n = r->read(4);
        if (n < 0)
            return VORBIS_ERR_BAD_SETUP;
        m->submaps = (int)n + 1;
    }
    flag = r->read(1);
    if (flag < 0)
        return VORBIS_ERR_BAD_SETUP;
    m->couplingSteps = 0;
    if (flag) {
        int64_t steps = r->read(8);
        if (steps < 0)
            return VORBIS_ERR_BAD_SETUP;
        m->couplingSteps = (int)steps + 1;
        // Just enough bits for the highest channel number: 6 channels take 3 bits, which can also
        // say 6 or 7, so both numbers are checked. In mono no two distinct channels exist, so a
        // coupled mapping is refused.
        int bits = vorbisIlog((uint32_t)(channels - 1));
        for (int i = 0; i < m->couplingSteps; i++) {
            int64_t mag = r->read(bits), ang = r->read(bits);
            if (mag < 0 || ang < 0 || mag == ang || mag >= channels || ang >= channels)
                return VORBIS_ERR_BAD_SETUP;
            m->magnitude[i] = (uint8_t)mag;
            m->angle[i] = (uint8_t)ang;
        }
    }
    if (r->read(2) != 0)
        return VORBIS_ERR_BAD_SETUP;
    for (int c = 0; c < channels; c++) {
        m->mux[c] = 0;
        // With a single submap the stream holds no assignments and the channels stay in submap 0.
        if (m->submaps > 1) {
            int64_t mux = r->read(4);
            if (mux < 0 || mux >= m->submaps)
                return VORBIS_ERR_BAD_SETUP;
            m->mux[c] = (uint8_t)mux;
        }
    }
    for (int i = 0; i < m->submaps; i++) {
        // These 8 bits are not used, but must be consumed to reach the floor number.
        r->read(8);
        int64_t floor = r->read(8), residue = r->read(8);
        if (floor < 0 || residue < 0 || floor >= s->floorCount || residue >= s->residueCount)
            return VORBIS_ERR_BAD_SETUP;
        m->submapFloor[i] = (uint8_t)floor;
        m->submapResidue[i] = (uint8_t)residue;
        // Residue type 2 is decoded over at most two channels.
        int members = 0;
        for (int c = 0; c < channels; c++)
            members += m->mux[c] == i;
        // The type is available in the measuring pass as well, because unpackVorbisSetup points
        // residues at its temporary records during this call. Otherwise a setup could measure well
        // and then fail to unpack.
        if (s->residues && s->residues[residue].type == 2 && members > 2)
            return VORBIS_ERR_BAD_SETUP;
    }
    return 0;
}

/// A zeroed array of count records from the arena (or only counted).
template <typename T>
T* takeArray(VorbisArena* arena, int count) noexcept
{
    T* p = (T*)arena->take(sizeof(T) * (size_t)count, 16);
    // A null result means the arena only counted or ran short, and is passed on. Zero bytes match
    // the default member values of VorbisCodebook, whose initialisers do not run here.
    if (p)
        memset((void*)p, 0, sizeof(T) * (size_t)count);
    return p;
}

/// Scratch records for the measuring pass, which keeps nothing.
template <typename T>
struct Scratch
{
    T value;
};

} // namespace

// Sections are read in stream order, and later ones check their indices against counts set by
// earlier ones. Both passes make the same arena requests in the same order. On failure the setup
// may be partly filled. blockSizes is not written here; the caller has to supply it.
int unpackVorbisSetup(VorbisSetup* setup, int channels, VorbisBitReader* r, VorbisArena* arena) noexcept
{
    if (!setup)
        return VORBIS_ERR_NO_SETUP;
    if (channels < 1 || channels > 255)
        return VORBIS_ERR_BAD_SETUP;
    const bool measuring = arena->measuring;
    setup->channels = channels;

    int64_t count = r->read(8);
    if (count < 0)
        return VORBIS_ERR_BAD_SETUP;
    setup->codebookCount = (int)count + 1;
    setup->codebooks = takeArray<VorbisCodebook>(arena, setup->codebookCount);
    // Checked at once because the codebooks are written straight into this array. The later arrays
    // fall back to scratch records and are checked at the end, so a malformed setup still reports
    // its own error when the block is short.
    if (!measuring && !setup->codebooks)
        return VORBIS_ERR_GENERIC;
    for (int i = 0; i < setup->codebookCount; i++) {
        VorbisCodebook scratch;
        VorbisCodebook* book = measuring ? &scratch : &setup->codebooks[i];
        int result = unpackCodebook(book, r, arena);
        if (result != 0)
            return result;
    }
    count = r->read(6);
    if (count < 0)
        return VORBIS_ERR_BAD_SETUP;
    // These count + 1 fields carry nothing for the decoder but must each be zero.
    for (int i = 0; i <= count; i++)
        if (r->read(16) != 0)
            return VORBIS_ERR_BAD_SETUP;

    count = r->read(6);
    if (count < 0)
        return VORBIS_ERR_BAD_SETUP;
    setup->floorCount = (int)count + 1;
    setup->floors = takeArray<VorbisFloor1>(arena, setup->floorCount);
    for (int i = 0; i < setup->floorCount; i++) {
        VorbisFloor1 scratch;
        VorbisFloor1* floor = measuring || !setup->floors ? &scratch : &setup->floors[i];
        if (r->read(16) != 1)
            return VORBIS_ERR_BAD_SETUP;
        int result = unpackFloor1(floor, setup->codebookCount, r);
        if (result != 0)
            return result;
    }

    count = r->read(6);
    if (count < 0)
        return VORBIS_ERR_BAD_SETUP;
    setup->residueCount = (int)count + 1;
    setup->residues = takeArray<VorbisResidue>(arena, setup->residueCount);
    // The measuring pass keeps the residue types so that the mappings can check them the same way. The 64
    // records are too large for the stacks of the threads that open sounds, so they come from the heap.
    struct MeasuredResidues
    {
        VorbisResidue* records = nullptr;
        ~MeasuredResidues() { free(records); }
    } measured;
    if (measuring || !setup->residues) {
        // 64 is the most a 6-bit count plus one can ask for.
        measured.records = (VorbisResidue*)calloc(64, sizeof(VorbisResidue));
        if (!measured.records)
            return VORBIS_ERR_GENERIC;
    }
    VorbisResidue* residues = measured.records ? measured.records : setup->residues;
    for (int i = 0; i < setup->residueCount; i++) {
        int64_t type = r->read(16);
        if (type < 0 || type > 2)
            return VORBIS_ERR_BAD_SETUP;
        residues[i].type = (int)type;
        int result = unpackResidue(&residues[i], setup->codebookCount, r);
        if (result != 0)
            return result;
    }
    // The mappings read residue types through setup, so it points at the records in use for a
    // while. Each exit from here to the end of the mapping loop must put the kept pointer back:
    // the temporary records are freed on return and setup would be left pointing at them.
    VorbisResidue* keep = setup->residues;
    setup->residues = residues;

    count = r->read(6);
    if (count < 0) {
        setup->residues = keep;
        return VORBIS_ERR_BAD_SETUP;
    }
    setup->mappingCount = (int)count + 1;
    setup->mappings = takeArray<VorbisMapping>(arena, setup->mappingCount);
    for (int i = 0; i < setup->mappingCount; i++) {
        VorbisMapping scratch;
        VorbisMapping* mapping = measuring || !setup->mappings ? &scratch : &setup->mappings[i];
        int result = unpackMapping(mapping, channels, setup, r);
        if (result != 0) {
            setup->residues = keep;
            return result;
        }
    }
    setup->residues = keep;

    count = r->read(6);
    if (count < 0)
        return VORBIS_ERR_BAD_SETUP;
    setup->modeCount = (int)count + 1;
    setup->modes = takeArray<VorbisMode>(arena, setup->modeCount);
    for (int i = 0; i < setup->modeCount; i++) {
        int64_t flag = r->read(1), window = r->read(16), transform = r->read(16), mapping = r->read(8);
        if (flag < 0 || window != 0 || transform != 0 || mapping < 0 || mapping >= setup->mappingCount)
            return VORBIS_ERR_BAD_SETUP;
        if (!measuring && setup->modes) {
            setup->modes[i].blockFlag = (int)flag;
            setup->modes[i].mapping = (int)mapping;
        }
    }
    // One mode needs 0 bits, two need 1, three need 2. vorbisPacketBlockSize reads the mode number
    // with this width.
    setup->modeBits = vorbisIlog((uint32_t)(setup->modeCount - 1));
    // The closing bit must be 1, which also catches a setup that ends too early.
    if (r->read(1) != 1)
        return VORBIS_ERR_BAD_SETUP;
    // Reports a block that was too short for one of the arrays parsed into scratch records above.
    if (!measuring && (!setup->floors || !setup->residues || !setup->mappings || !setup->modes))
        return VORBIS_ERR_GENERIC;
    return 0;
}

// Runs the real unpacking with an arena that has no block, so the result is the sum of its
// requests. The temporary codebook buffers are not included. A failure of any kind gives -1,
// including a failed heap allocation.
long measureVorbisSetup(int channels, const uint8_t* packet, uint32_t bytes) noexcept
{
    VorbisSetup setup;
    memset(&setup, 0, sizeof(setup));
    VorbisArena arena;
    arena.measuring = true;
    VorbisBitReader reader(packet, bytes);
    if (unpackVorbisSetup(&setup, channels, &reader, &arena) != 0)
        return -1;
    return (long)arena.used;
}

bool vorbisSetupFitsChannels(const VorbisSetup* setup, int channels) noexcept
{
    if (!setup || channels < 1 || channels > 255)
        return false;
    if (channels == setup->channels)
        return true;
    // Without coupling and with one submap, nothing in a mapping names a particular channel.
    // Channels beyond the unpacked count find submap 0 in mux because takeArray zeroed it. The
    // test is not tied to mono: an uncoupled stereo setup with one submap passes too.
    for (int i = 0; i < setup->mappingCount; i++)
        if (setup->mappings[i].couplingSteps > 0 || setup->mappings[i].submaps > 1)
            return false;
    return true;
}

// Consumes the type bit and the mode number, so the reader is left behind them. The setup must not
// be null and must have its blockSizes filled in.
int vorbisPacketBlockSize(const VorbisSetup* setup, VorbisBitReader* r) noexcept
{
    int64_t type = r->read(1);
    // A failed read counts as a bad packet; only a type bit that was really read as 1 means not
    // audio.
    if (type != 0)
        return type < 0 ? VORBIS_ERR_BAD_PACKET : VORBIS_ERR_NOT_AUDIO;
    int64_t mode = r->read(setup->modeBits);
    // Three modes use 2 bits, so the value 3 can appear and must be refused before it indexes
    // modes.
    if (mode < 0 || mode >= setup->modeCount)
        return VORBIS_ERR_BAD_PACKET;
    return setup->blockSizes[setup->modes[mode].blockFlag];
}

} // namespace Zevo
