/*
 * Decodes a binary object stream into a Graph in one forward pass: the header, then records up to
 * the message end, then a check of the ids that could not be resolved on the way. Body drives the
 * pass. While stack_ holds a frame, Slot reads the next value of the class object or array on top;
 * with no frame open, a new top-level record is read. A nested record pushes its own frame, so its
 * values are read before its parent's next slot, without recursion. The small readers advance pos_
 * and return false on failure, leaving the first error in error_ for Run to return.
 */
#include "engine/nrbf/Nrbf.h"

#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace eng::nrbf {

// Raw copies stream bytes straight into the low end of a uint64_t, so 2A 00 00 00 becomes 42 only
// on a little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

// Values of the type byte that begins a record. The enum is unscoped so that they compare directly
// with the uint8_t read from the stream.
enum Rec : uint8_t {
    SerializedStreamHeader = 0, ClassWithId = 1, SystemClassWithMembers = 2, ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4, ClassWithMembersAndTypes = 5, BinaryObjectString = 6,
    BinaryArray = 7, MemberPrimitiveTyped = 8, MemberReference = 9, ObjectNull = 10, MessageEnd = 11,
    BinaryLibrary = 12, ObjectNullMultiple256 = 13, ObjectNullMultiple = 14, ArraySinglePrimitive = 15,
    ArraySingleObject = 16, ArraySingleString = 17,
};

// Noun phrase for error messages about the fixed-size types that Primitive reads through Raw.
// Boolean, Char, Decimal and DateTime have their own messages there and do not come here.
std::string_view What(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Int16: return "an Int16";
    case PrimitiveType::Int32: return "an Int32";
    case PrimitiveType::Int64: return "an Int64";
    case PrimitiveType::UInt16: return "a UInt16";
    case PrimitiveType::UInt32: return "a UInt32";
    case PrimitiveType::UInt64: return "a UInt64";
    case PrimitiveType::Single: return "a Single";
    case PrimitiveType::Double: return "a Double";
    case PrimitiveType::TimeSpan: return "a TimeSpan";
    case PrimitiveType::Byte: return "a Byte";
    case PrimitiveType::SByte: return "an SByte";
    default: return "a primitive value";
    }
}

// Code 4 is a gap in PrimitiveType, so it is refused along with 0 and anything above 16. Only a
// byte that passes may be cast to the enum.
bool IsPrimitiveCode(uint8_t c) { return c >= 1 && c <= 16 && c != 4; }

// Smallest number of bytes one value of the type takes in the stream.
size_t MinSize(PrimitiveType t) {
    // For Char and Decimal this is only a lower bound: a Char takes one to three bytes and a
    // Decimal is text with a length prefix. For the types that reach the default branch of
    // Primitive it is the exact size, and is used there as the number of bytes to read.
    switch (t) {
    case PrimitiveType::Boolean: case PrimitiveType::Byte: case PrimitiveType::SByte:
    case PrimitiveType::Char: case PrimitiveType::Decimal: return 1;
    case PrimitiveType::Int16: case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32: case PrimitiveType::UInt32: case PrimitiveType::Single: return 4;
    default: return 8;
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns the length of the sequence at s[i] and its code point, or 0.
size_t DecodeUtf8(const uint8_t* s, size_t n, uint32_t& cp) {
    // cp may hold a partial value when 0 is returned, so use it only after a non-zero length.
    // Bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9, with length 2.
    if (n == 0) return 0;
    uint8_t c = s[0];
    if (c < 0x80) { cp = c; return 1; }
    size_t len;
    uint32_t min;
    // min is the smallest code point that needs this many bytes. C0 80 decodes to 0, which is
    // below 0x80, and so is refused as overlong.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut short by the end of the input counts as invalid, and s is not read past n.
    if (n < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

size_t Utf8Prefix(const uint8_t* s, size_t n) {
    // i stays on a sequence boundary, so a failure returns the start of the bad sequence. For the
    // bytes 61 62 C3 the result is 2, because the final sequence is incomplete.
    size_t i = 0;
    for (;;) {
        // Most text is ASCII: step over it eight bytes at a time.
        while (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            // The mask tests the top bit of eight bytes at once. When one is set, the byte loop
            // below walks up to the exact position.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        while (i < n && s[i] < 0x80) ++i;
        if (i == n) return n;
        uint32_t cp;
        size_t len = DecodeUtf8(s + i, n - i, cp);
        if (len == 0) return i;
        i += len;
    }
}

namespace {

// Accepts an optional minus, digits and at most one point, with 1 to 40 digits in total. "-12.50",
// "5." and ".5" pass; "-", ".", "+1" and "1e5" do not.
bool ValidDecimalText(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    }
    // The digit count covers both sides of the point, and i must have reached the end, so trailing
    // characters make the text invalid.
    return digits > 0 && digits <= 40 && i == t.size();
}

}  // namespace

// Kept outside the unnamed namespace because Graph names eng::nrbf::Reader as a friend, and
// NewObject needs that access to fill index_. An instance serves one Run: the graph is moved out
// and pos_ is not reset.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {
        // Only runs of nulls in arrays can claim cells without paying for them in bytes.
        cellBudget_ = in.size() + 65536;
    }

    Result<Graph> Run() {
        if (in_.size() > MaxStreamSize)
            return Error{MaxStreamSize, fmt::format("a stream of at most {} bytes", MaxStreamSize)};
        // A rough guess from typical streams saves most regrowth.
        g_.objects.reserve(in_.size() / 24 + 4);
        // Dereferencing error_ relies on a rule for the whole class: a step returns false only
        // after Fail has been called, by itself or by a step it called.
        if (!Header() || !Body() || !Finish()) return *error_;
        return std::move(g_);
    }

private:
    // A class object or array whose values are still being read. object is an index into
    // g_.objects, not a pointer, since that vector may move as it grows; next is the slot to fill
    // and count the number of slots.
    struct Frame {
        uint32_t object;
        uint32_t next;
        uint32_t count;
    };
    // An id whose target may come later in the stream, kept with the offset where it was read so
    // that Finish can report the right place.
    struct Pending {
        int32_t id;
        size_t offset;
    };

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    Graph g_;
    std::vector<Frame> stack_;
    // refs_ holds object ids from member references; libRefs_ holds library ids from class records
    // and from declared Class types.
    std::vector<Pending> refs_, libRefs_;
    // Array cells that may still be claimed, shared by the arrays of the stream. A 1000-byte
    // stream starts with 66536.
    size_t cellBudget_;
    std::optional<Error> error_;

    // pos_ moves only past bytes already checked to exist, so it cannot exceed the size and the
    // subtraction cannot wrap.
    size_t Remaining() const { return in_.size() - pos_; }

    // Keeps the first error, which is the one nearest the cause. The constant false lets callers
    // fail with a single return statement.
    bool Fail(size_t at, std::string msg) {
        if (!error_) error_ = Error{at, std::move(msg)};
        return false;
    }
    [[gnu::noinline]] bool EndOfStream(size_t n, std::string_view what) {
        return Fail(pos_, fmt::format("{} ({} more bytes), found the end of the stream", what, n));
    }
    // Checks without consuming, and must come before any direct access to in_. n is the full size
    // wanted, not the shortfall.
    bool Need(size_t n, std::string_view what) {
        if (Remaining() < n) [[unlikely]]
            return EndOfStream(n, what);
        return true;
    }
    bool U8(uint8_t& v, std::string_view what) {
        if (!Need(1, what)) return false;
        v = in_[pos_++];
        return true;
    }
    bool Raw(uint64_t& v, size_t n, std::string_view what) {
        if (!Need(n, what)) return false;
        // Clearing first leaves the upper bytes zero when n is below 8. Narrow negative values are
        // therefore not sign-extended: an Int16 of -1 is kept as 0xFFFF.
        v = 0;
        std::memcpy(&v, in_.data() + pos_, n);  // the stream is little-endian, like the host
        pos_ += n;
        return true;
    }
    bool I32(int32_t& v, std::string_view what) {
        uint64_t r;
        if (!Raw(r, 4, what)) return false;
        v = int32_t(uint32_t(r));
        return true;
    }
    // Zero is refused, while negative ids are accepted, as value types use them. The error points
    // at the start of the id, not past it.
    bool Id(int32_t& v, std::string_view what) {
        size_t at = pos_;
        if (!I32(v, what)) return false;
        if (v == 0) return Fail(at, fmt::format("{} (a non-zero id)", what));
        return true;
    }
    // After success the value can be cast to size_t without wrapping. It is still not bounded by
    // the stream, so callers check that before they allocate.
    bool Count(int32_t& v, std::string_view what) {
        size_t at = pos_;
        if (!I32(v, what)) return false;
        if (v < 0) return Fail(at, fmt::format("{} (not negative), found {}", what, v));
        return true;
    }

    // Reads a length in groups of seven bits, lowest first, then that many bytes of UTF-8. The
    // prefix AC 02 gives 0x2C + (2 << 7) = 300. Length errors point at the prefix, and text errors
    // at the first bad byte.
    bool String(std::string& out, std::string_view what) {
        size_t at = pos_;
        uint32_t len = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b;
            if (!U8(b, what)) return false;
            // The fifth byte may use only its low three bits, giving 28 + 3 = 31 bits of length.
            // The test also refuses a continuation bit there, so the loop ends after at most five
            // bytes and the shift stays below 32.
            if (shift == 28 && (b & 0xF8) != 0) return Fail(at, fmt::format("{}: a length below 2^31", what));
            len |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // Must come before Utf8Prefix and assign, which would otherwise read beyond the input.
        if (len > Remaining())
            return Fail(at, fmt::format("{}: {} bytes of text, only {} left", what, len, Remaining()));
        const uint8_t* s = in_.data() + pos_;
        if (size_t valid = Utf8Prefix(s, len); valid != len)
            return Fail(pos_ + valid, fmt::format("{}: valid UTF-8 text", what));
        out.assign(reinterpret_cast<const char*>(s), len);
        pos_ += len;
        return true;
    }

    bool PrimitiveCode(PrimitiveType& t, std::string_view what) {
        size_t at = pos_;
        uint8_t c;
        if (!U8(c, what)) return false;
        if (!IsPrimitiveCode(c)) return Fail(at, fmt::format("{}: a primitive type code, found {}", what, c));
        t = PrimitiveType(c);
        return true;
    }

    // Reads a bare value with no record byte before it. It may add to g_.decimals but does not
    // touch the objects or the stack, which Slot depends on when it keeps a frame reference across
    // the call.
    bool Primitive(PrimitiveType t, Value& v) {
        size_t at = pos_;
        v = Value::Prim(t, 0);
        switch (t) {
        case PrimitiveType::Boolean: {
            uint8_t b;
            if (!U8(b, "a Boolean")) return false;
            if (b > 1) return Fail(at, fmt::format("a Boolean (0 or 1), found {}", b));
            v.bits = b;
            return true;
        }
        case PrimitiveType::Char: {
            if (!Need(1, "a Char")) return false;
            uint32_t cp;
            size_t n = DecodeUtf8(in_.data() + pos_, Remaining(), cp);
            // DecodeUtf8 already refuses surrogates. Code points above 0xFFFF are refused here
            // because they would need two UTF-16 units.
            if (n == 0 || cp > 0xFFFF) return Fail(at, "a Char (one UTF-8 encoded UTF-16 unit)");
            pos_ += n;
            v.bits = cp;
            return true;
        }
        case PrimitiveType::Decimal: {
            std::string text;
            if (!String(text, "a Decimal")) return false;
            if (!ValidDecimalText(text)) return Fail(at, "a Decimal in invariant notation");
            // The index is taken before the push, so it names the text about to be added.
            v.bits = g_.decimals.size();
            g_.decimals.push_back(std::move(text));
            return true;
        }
        case PrimitiveType::DateTime: {
            if (!Raw(v.bits, 8, "a DateTime")) return false;
            // The comparison ignores the top two bits, which hold the kind; v.bits keeps all 64.
            if (v.DateTimeTicks() > MaxDateTimeTicks) return Fail(at, "a DateTime tick count no later than the year 9999");
            return true;
        }
        default:
            return Raw(v.bits, MinSize(t), What(t));
        }
    }

    bool TypeCode(BinaryType& t, std::string_view what) {
        size_t at = pos_;
        uint8_t c;
        if (!U8(c, what)) return false;
        if (c > 7) return Fail(at, fmt::format("{}: a binary type code 0 to 7, found {}", what, c));
        t = BinaryType(c);
        return true;
    }

    // Reads what follows a type code, which depends on ti.type, so TypeCode must have set that
    // first. String, Object, ObjectArray and StringArray carry nothing further.
    bool AdditionalInfo(TypeInfo& ti) {
        switch (ti.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            return PrimitiveCode(ti.primitive, "the primitive type of a member");
        case BinaryType::SystemClass:
            return String(ti.className, "a system class name");
        case BinaryType::Class: {
            if (!String(ti.className, "a class name")) return false;
            size_t at = pos_;
            if (!I32(ti.libraryId, "the library id of a member class")) return false;
            // The library record may come later in the stream, so the id is only noted here and
            // looked up in Finish.
            libRefs_.push_back({ti.libraryId, at});
            return true;
        }
        default:
            return true;
        }
    }

    bool Header() {
        uint8_t rec;
        if (!U8(rec, "the stream header record")) return false;
        // The header record starts the stream, so its type byte is at offset 0 and the root id at
        // offset 1, the offset Finish reports.
        if (rec != SerializedStreamHeader) return Fail(0, fmt::format("the stream header record (type 0), found type {}", rec));
        int32_t headerId, major, minor;
        size_t at = pos_;
        if (!I32(g_.rootId, "the root id") || !I32(headerId, "the header id")) return false;
        if (g_.rootId == 0) return Fail(at, "a non-zero root id");
        at = pos_;
        if (!I32(major, "the major version") || !I32(minor, "the minor version")) return false;
        if (major != 1 || minor != 0) return Fail(at, fmt::format("format version 1.0, found {}.{}", major, minor));
        return true;
    }

    // May run between top-level records or just before a member's value. A repeated id is refused
    // so that a lookup by id has one answer.
    bool Library() {
        int32_t id;
        std::string name;
        size_t at = pos_;
        if (!I32(id, "a library id") || !String(name, "a library name")) return false;
        for (const auto& l : g_.libraries)
            if (l.id == id) return Fail(at, fmt::format("a new library id, found {} again", id));
        g_.libraries.push_back({id, std::move(name)});
        return true;
    }

    // Called before an array's cells are allocated, so a short record cannot claim an arbitrary
    // amount of memory. With 66536 left, an array of 60000 leaves 6536 for later ones.
    bool Spend(size_t cells, size_t at) {
        if (cells > cellBudget_) return Fail(at, "an array no larger than the rest of the stream can fill");
        cellBudget_ -= cells;
        return true;
    }

    // Registers the id and appends the object, so index_ and g_.objects agree on its position. The
    // append may move the vector, so references to objects taken earlier must not be used
    // afterwards.
    bool NewObject(Object o, size_t at, uint32_t& index) {
        index = uint32_t(g_.objects.size());
        if (!g_.index_.Insert(o.id, index)) return Fail(at, fmt::format("a new object id, found {} again", o.id));
        g_.objects.push_back(std::move(o));
        return true;
    }

    // Reads a class record of the given kind (the type byte already consumed).
    bool ClassRecord(uint8_t rec, size_t at, bool nested, uint32_t& index) {
        Object o = g_.NewObject();
        o.kind = Object::Kind::Class;
        o.offset = at;
        o.nested = nested;
        size_t idAt = pos_;
        // The id is read now but registered only by NewObject below, so a ClassWithId record
        // cannot name itself as its metadata.
        if (!Id(o.id, "an object id")) return false;
        if (rec == ClassWithId) {
            int32_t meta;
            size_t metaAt = pos_;
            if (!I32(meta, "a metadata id")) return false;
            // A metadata id is the id of an earlier object of the same class. That object may
            // itself have come from a ClassWithId record, since only its classIndex is copied.
            const Object* m = g_.Find(meta);
            if (!m || m->kind != Object::Kind::Class)
                return Fail(metaAt, fmt::format("the id of an earlier class record, found {}", meta));
            o.classIndex = m->classIndex;
        } else {
            ClassInfo c;
            c.system = rec == SystemClassWithMembers || rec == SystemClassWithMembersAndTypes;
            c.hasTypes = rec == SystemClassWithMembersAndTypes || rec == ClassWithMembersAndTypes;
            int32_t count;
            if (!String(c.name, "a class name")) return false;
            size_t countAt = pos_;
            if (!Count(count, "a member count")) return false;
            // Each name takes at least its one-byte length prefix, so a larger count cannot be
            // met. Checking here keeps the resize below within the stream's size.
            if (size_t(count) > Remaining())
                return Fail(countAt, fmt::format("a member count the rest of the stream can hold, found {}", count));
            c.memberNames.resize(size_t(count));
            for (auto& n : c.memberNames)
                if (!String(n, "a member name")) return false;
            if (c.hasTypes) {
                c.memberTypes.resize(size_t(count));
                // The type codes of the members come together first, then their additional
                // information in the same order, hence two loops.
                for (auto& t : c.memberTypes)
                    if (!TypeCode(t.type, "a member's binary type")) return false;
                for (auto& t : c.memberTypes)
                    if (!AdditionalInfo(t)) return false;
            }
            if (!c.system) {
                size_t libAt = pos_;
                if (!I32(c.libraryId, "a library id")) return false;
                libRefs_.push_back({c.libraryId, libAt});
            }
            g_.classes.push_back(std::move(c));
            o.classIndex = uint32_t(g_.classes.size() - 1);
        }
        size_t members = g_.classes[o.classIndex].memberNames.size();
        // A member value takes at least one byte, as runs of nulls are not allowed in class
        // objects. This matters most for ClassWithId, where the member count comes from an earlier
        // record.
        if (members > Remaining())
            return Fail(pos_, fmt::format("{} member values, only {} bytes left", members, Remaining()));
        o.values.resize(members);
        if (!NewObject(std::move(o), idAt, index)) return false;
        // The values start as nulls and are filled by Slot through this frame. An object without
        // members needs no frame and is already complete.
        if (members) stack_.push_back({index, 0, uint32_t(members)});
        return true;
    }

    // Reads an array header and registers the array. Primitive elements are read here at once;
    // elements of other types are left to Slot through a new frame.
    bool ArrayRecordBody(uint8_t rec, size_t at, bool nested, uint32_t& index) {
        Object o = g_.NewObject();
        o.kind = Object::Kind::Array;
        o.offset = at;
        o.nested = nested;
        ArrayInfo a;
        size_t idAt = pos_;
        if (!Id(o.id, "an array id")) return false;
        uint64_t cells = 1;
        size_t lenAt = pos_;
        if (rec == BinaryArray) {
            a.record = ArrayRecord::Binary;
            uint8_t shape;
            size_t shapeAt = pos_;
            if (!U8(shape, "an array shape")) return false;
            if (shape > 5) return Fail(shapeAt, fmt::format("an array shape 0 to 5, found {}", shape));
            a.shape = BinaryArrayType(shape);
            int32_t rank;
            size_t rankAt = pos_;
            if (!I32(rank, "an array rank")) return false;
            // A jagged array is a one-rank array whose elements are arrays, so only the
            // rectangular shapes may have a rank above 1.
            bool single = a.shape == BinaryArrayType::Single || a.shape == BinaryArrayType::SingleOffset ||
                          a.shape == BinaryArrayType::Jagged || a.shape == BinaryArrayType::JaggedOffset;
            if (rank < 1 || rank > 32 || (single && rank != 1))
                return Fail(rankAt, fmt::format("an array rank that fits its shape, found {}", rank));
            lenAt = pos_;
            a.lengths.resize(size_t(rank));
            for (auto& l : a.lengths) {
                if (!Count(l, "an array length")) return false;
                cells *= uint64_t(l);
                // Testing after each factor keeps the product from overflowing: cells is at most
                // 2^27 before it is multiplied by a length below 2^31. A zero length makes the
                // whole array empty.
                if (cells > MaxStreamSize * 8ull) return Fail(lenAt, "array lengths whose product fits the stream");
            }
            // The three offset shapes have the highest codes, 3 to 5, and are the ones followed by
            // a lower bound per rank.
            if (a.shape >= BinaryArrayType::SingleOffset) {
                a.lowerBounds.resize(size_t(rank));
                for (size_t k = 0; k < a.lowerBounds.size(); ++k) {
                    size_t lbAt = pos_;
                    if (!I32(a.lowerBounds[k], "an array lower bound")) return false;
                    // The sum is done in 64 bits because two large Int32 values could overflow. A
                    // lower bound of 10 with length 5 gives 15, one past the last index.
                    if (int64_t(a.lowerBounds[k]) + a.lengths[k] > INT32_MAX)
                        return Fail(lbAt, "a lower bound that keeps the indices within 32 bits");
                }
            }
            if (!TypeCode(a.element.type, "an array element type") || !AdditionalInfo(a.element)) return false;
        } else {
            int32_t len;
            if (!Count(len, "an array length")) return false;
            cells = uint64_t(len);
            a.lengths = {len};
            if (rec == ArraySinglePrimitive) {
                a.record = ArrayRecord::SinglePrimitive;
                a.element.type = BinaryType::Primitive;
                if (!PrimitiveCode(a.element.primitive, "an array element type")) return false;
            } else if (rec == ArraySingleObject) {
                a.record = ArrayRecord::SingleObject;
                a.element.type = BinaryType::Object;
            } else {
                a.record = ArrayRecord::SingleString;
                a.element.type = BinaryType::String;
            }
        }
        bool rawElements = a.element.type == BinaryType::Primitive;
        // Primitive elements are packed without record bytes, so the smallest possible size is
        // known before allocating: 1000 Int32 elements need 4000 bytes. Char and Decimal may need
        // more, which Primitive checks as it reads.
        if (rawElements && cells * MinSize(a.element.primitive) > Remaining())
            return Fail(lenAt, fmt::format("{} array elements, only {} bytes left", cells, Remaining()));
        // Afterwards cells is within the budget, so the narrowing to uint32_t for the frame loses
        // nothing.
        if (!Spend(size_t(cells), lenAt)) return false;
        o.values.reserve(size_t(cells));
        g_.arrays.push_back(std::move(a));
        o.arrayIndex = uint32_t(g_.arrays.size() - 1);
        if (rawElements) {
            PrimitiveType t = g_.arrays.back().element.primitive;
            for (uint64_t k = 0; k < cells; ++k) {
                Value v;
                if (!Primitive(t, v)) return false;
                o.values.push_back(v);
            }
            return NewObject(std::move(o), idAt, index);
        }
        // Creates the cells as nulls, which lets Slot handle a run of nulls by only moving the
        // frame's position.
        o.values.resize(size_t(cells));
        if (!NewObject(std::move(o), idAt, index)) return false;
        if (cells) stack_.push_back({index, 0, uint32_t(cells)});
        return true;
    }

    // A string is complete once read and pushes no frame, so the parent's frame is still on top
    // when Slot stores the reference.
    bool StringRecord(size_t at, bool nested, uint32_t& index) {
        Object o = g_.NewObject();
        o.kind = Object::Kind::String;
        o.offset = at;
        o.nested = nested;
        size_t idAt = pos_;
        if (!Id(o.id, "a string id") || !String(o.text, "a string value")) return false;
        return NewObject(std::move(o), idAt, index);
    }

    // Reads the record that fills the next slot of the frame on top of the stack.
    bool Slot() {
        // The position stays valid when a push moves stack_, whereas a Frame reference would not.
        const size_t top = stack_.size() - 1;
        Frame& f = stack_[top];
        uint32_t objIndex = f.object;
        const Object& o = g_.objects[objIndex];
        bool isArray = o.kind == Object::Kind::Array;
        const TypeInfo* declared = nullptr;
        // An array has one declared type for its elements and a class one per member. declared
        // stays null when the class record carried no types, and each value then needs a record of
        // its own.
        if (isArray) declared = &g_.arrays[o.arrayIndex].element;
        else if (g_.classes[o.classIndex].hasTypes) declared = &g_.classes[o.classIndex].memberTypes[f.next];

        if (declared && declared->type == BinaryType::Primitive) {
            Value v;
            if (!Primitive(declared->primitive, v)) return false;
            g_.objects[objIndex].values[f.next++] = v;
            return true;
        }
        // A primitive that carries its own type code fits only a slot declared as Object or not
        // declared at all.
        bool untypedOk = !declared || declared->type == BinaryType::Object;
        for (;;) {
            size_t at = pos_;
            uint8_t rec;
            if (!U8(rec, "a member value record")) return false;
            // Objects and frames may move as records are added: index, never hold references.
            auto set = [&](Value v) {
                Frame& fr = stack_[top];
                g_.objects[fr.object].values[fr.next++] = v;
            };
            switch (rec) {
            // A library record fills no slot, so the loop goes on to the record that holds the
            // value.
            case BinaryLibrary:
                if (!Library()) return false;
                continue;
            case ObjectNull:
                set(Value::Null());
                return true;
            case ObjectNullMultiple256:
            case ObjectNullMultiple: {
                if (!isArray) return Fail(at, "a member value; a run of nulls belongs only in an array");
                uint32_t count;
                size_t countAt = pos_;
                if (rec == ObjectNullMultiple256) {
                    uint8_t c;
                    if (!U8(c, "a null count")) return false;
                    count = c;
                } else {
                    int32_t c;
                    if (!I32(c, "a null count")) return false;
                    // A negative count becomes 0 and is then refused by the same range check as a
                    // real zero.
                    count = c < 0 ? 0 : uint32_t(c);
                }
                Frame& fr = stack_[top];
                // A run must stay within its array: with 5 cells and 2 filled, the count may be 1
                // to 3. Zero is refused, so each record moves the frame forward.
                if (count == 0 || count > fr.count - fr.next)
                    return Fail(countAt, fmt::format("a null count of 1 to {}", fr.count - fr.next));
                fr.next += count;  // the slots are already null
                return true;
            }
            case MemberReference: {
                int32_t id;
                size_t idAt = pos_;
                if (!Id(id, "a referenced id")) return false;
                // The target may not have been read yet, so the id goes into the slot unverified
                // and Finish checks it.
                refs_.push_back({id, idAt});
                set(Value::Ref(id));
                return true;
            }
            case MemberPrimitiveTyped: {
                if (!untypedOk) return Fail(at, "a record of the member's declared type, found an inline primitive");
                PrimitiveType t;
                Value v;
                if (!PrimitiveCode(t, "the type of an inline primitive") || !Primitive(t, v)) return false;
                set(v);
                return true;
            }
            case BinaryObjectString: {
                uint32_t idx;
                if (!StringRecord(at, true, idx)) return false;
                set(Value::Ref(g_.objects[idx].id));
                return true;
            }
            case ClassWithId: case SystemClassWithMembers: case ClassWithMembers:
            case SystemClassWithMembersAndTypes: case ClassWithMembersAndTypes: {
                // Fill the parent's slot before the new object's frame goes on the stack.
                uint32_t idx;
                // A copy, because ClassRecord may push the child's frame and move stack_. The
                // parent's next is advanced first, while its frame is on top; the reference is
                // stored afterwards, once the child's id is known, at the slot number kept in
                // saved.
                Frame saved = stack_[top];
                stack_[top].next++;
                if (!ClassRecord(rec, at, true, idx)) return false;
                g_.objects[saved.object].values[saved.next] = Value::Ref(g_.objects[idx].id);
                return true;
            }
            case BinaryArray: case ArraySinglePrimitive: case ArraySingleObject: case ArraySingleString: {
                uint32_t idx;
                // Same order as for a nested class: advance the parent, read the array, then store
                // its id through the saved slot number.
                Frame saved = stack_[top];
                stack_[top].next++;
                if (!ArrayRecordBody(rec, at, true, idx)) return false;
                g_.objects[saved.object].values[saved.next] = Value::Ref(g_.objects[idx].id);
                return true;
            }
            default:
                return Fail(at, fmt::format("a member value record, found record type {}", rec));
            }
        }
    }

    bool Body() {
        for (;;) {
            if (!stack_.empty()) {
                Frame& f = stack_.back();
                // A full frame is dropped and the loop looks again, since the parent below may be
                // full as well. Records are read as top-level ones only when the stack is empty.
                if (f.next >= f.count) {
                    stack_.pop_back();
                    continue;
                }
                if (!Slot()) return false;
                continue;
            }
            size_t at = pos_;
            uint8_t rec;
            if (!U8(rec, "a record or the message end")) return false;
            uint32_t idx;
            switch (rec) {
            case MessageEnd:
                // The message end must be the last byte. Inside an unfinished object or array it
                // is refused by Slot as a record that is not a value.
                if (pos_ != in_.size()) return Fail(pos_, "the end of the stream after the message end");
                return true;
            case BinaryLibrary:
                if (!Library()) return false;
                break;
            case BinaryObjectString:
                if (!StringRecord(at, false, idx)) return false;
                break;
            case ClassWithId: case SystemClassWithMembers: case ClassWithMembers:
            case SystemClassWithMembersAndTypes: case ClassWithMembersAndTypes:
                if (!ClassRecord(rec, at, false, idx)) return false;
                break;
            case BinaryArray: case ArraySinglePrimitive: case ArraySingleObject: case ArraySingleString:
                if (!ArrayRecordBody(rec, at, false, idx)) return false;
                break;
            default:
                return Fail(at, fmt::format("an object record, a library or the message end, found record type {}", rec));
            }
        }
    }

    // Runs after the whole stream is read, because references may point forward. Object references
    // are checked first, then libraries, then the root, so the error returned is not always the
    // one with the lowest offset.
    bool Finish() {
        for (const Pending& p : refs_)
            if (!g_.Find(p.id)) return Fail(p.offset, fmt::format("a reference to an object in the stream, found {}", p.id));
        for (const Pending& p : libRefs_)
            if (!g_.FindLibrary(p.id)) return Fail(p.offset, fmt::format("the id of a library in the stream, found {}", p.id));
        if (!g_.Find(g_.rootId)) return Fail(1, fmt::format("a root id of an object in the stream, found {}", g_.rootId));
        return true;
    }
};

Result<Graph> Read(std::span<const uint8_t> bytes) { return Reader(bytes).Run(); }

}  // namespace eng::nrbf
