/*
 * Serialises an object graph into a flat stream of tagged binary records. Run writes the header
 * and then drains a first-in, first-out queue of top-level objects. For each of them Emit walks an
 * explicit stack, so strings and nested objects land inside the record that first refers to them.
 * Objects and libraries are renumbered from one shared counter at first meeting, and a later
 * reference writes just the number. A failure returns false up the call chain, and Run hands back
 * the stored error in place of the bytes.
 */
#include "engine/nrbf/Nrbf.h"

#include <deque>
#include <fmt/format.h>
#include <unordered_map>

namespace eng::nrbf {

namespace {

class Writer {
public:
    // Both tables start at 0, which can mean "not written yet" because the counter is incremented
    // before use and so its first id is 1.
    explicit Writer(const Graph& g) : g_(g), written_(g.objects.size(), 0), metadata_(g.classes.size(), 0) {}

    Result<std::vector<uint8_t>> Run() {
        const Object* root = g_.Find(g_.rootId);
        if (!root) return Error{0, fmt::format("a root object, found none with id {}", g_.rootId)};
        out_.reserve(4096);
        int32_t rootId = ++counter_;
        // The root is marked before it is emitted, so a cycle leading back to it becomes a back
        // reference and does not write it a second time.
        Written(*root) = rootId;
        U8(0);
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        queue_.push_back(root);
        // Emit may append to the queue while it runs, so the loop tests for emptiness afresh each
        // time. The pointers stay valid because they point into the graph, which is not changed
        // here.
        while (!queue_.empty()) {
            const Object* o = queue_.front();
            queue_.pop_front();
            if (!Emit(*o)) return *error_;
        }
        U8(11);
        return std::move(out_);
    }

private:
    // An object whose header is out but whose values are not all written yet; `next` is the index
    // of the value to write next.
    struct Frame {
        const Object* object;
        size_t next;
    };

    // Held by reference, and the queue and the stack point into it, so the graph must outlive the
    // writer.
    const Graph& g_;
    std::vector<uint8_t> out_;
    std::vector<int32_t> written_;   // by object index: the id it was written under, 0 before
    std::vector<int32_t> metadata_;  // by class index: the written id of its first object, 0 before
    std::unordered_map<int32_t, int32_t> libraries_;  // source library id -> written id
    std::deque<const Object*> queue_;
    std::vector<Frame> stack_;
    // The last id handed out. Libraries and objects draw from it alike, so no two of them share a
    // number even where an object's is negated.
    int32_t counter_ = 0;
    std::optional<Error> error_;

    // The index comes from pointer subtraction, so `o` must be an element of g_.objects itself. A
    // copy of an object would give a meaningless index.
    int32_t& Written(const Object& o) { return written_[size_t(&o - g_.objects.data())]; }

    // Keeps the first error, with the output size at that moment as its position, and returns
    // false so that callers can fail in one statement.
    bool Fail(std::string msg) {
        if (!error_) error_ = Error{out_.size(), std::move(msg)};
        return false;
    }

    void U8(uint8_t v) { out_.push_back(v); }
    // Writes the low n bytes, least significant first, whatever the host's byte order: Raw(0x0102,
    // 2) appends 02 01.
    void Raw(uint64_t v, size_t n) {
        for (size_t k = 0; k < n; ++k) out_.push_back(uint8_t(v >> (8 * k)));
    }
    void I32(int32_t v) { Raw(uint32_t(v), 4); }
    // The length prefix counts bytes, not characters, and takes seven bits at a time, lowest
    // first, with the high bit set while more follow. A length of 300 becomes AC 02: 300 & 0x7F is
    // 0x2C, plus the flag, then 300 >> 7 is 2.
    void String(std::string_view s) {
        uint32_t n = uint32_t(s.size());
        while (n >= 0x80) {
            U8(uint8_t(n | 0x80));
            n >>= 7;
        }
        U8(uint8_t(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }

    bool Primitive(const Value& v, PrimitiveType t) {
        // Typed slots carry no tag of their own, so a value of another type would be read back at
        // the wrong width and shift all that follows.
        if (v.kind != Value::Kind::Primitive || v.type != t)
            return Fail(fmt::format("a {} value", Name(t)));
        switch (t) {
        case PrimitiveType::Boolean: case PrimitiveType::Byte: case PrimitiveType::SByte: Raw(v.bits, 1); return true;
        case PrimitiveType::Int16: case PrimitiveType::UInt16: Raw(v.bits, 2); return true;
        case PrimitiveType::Int32: case PrimitiveType::UInt32: case PrimitiveType::Single: Raw(v.bits, 4); return true;
        case PrimitiveType::Char: {
            uint32_t cp = uint32_t(v.bits);
            // Half of a surrogate pair has no UTF-8 form, and a code point above 0xFFFF needs two
            // units, so neither can stand as one Char. Others take one to three bytes: 0x20AC
            // becomes E2 82 AC.
            if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Fail("a Char that is one UTF-16 unit");
            if (cp < 0x80) U8(uint8_t(cp));
            else if (cp < 0x800) { U8(uint8_t(0xC0 | (cp >> 6))); U8(uint8_t(0x80 | (cp & 0x3F))); }
            else { U8(uint8_t(0xE0 | (cp >> 12))); U8(uint8_t(0x80 | ((cp >> 6) & 0x3F))); U8(uint8_t(0x80 | (cp & 0x3F))); }
            return true;
        }
        case PrimitiveType::Decimal:
            // For a Decimal, `bits` is an index into the graph's list of texts and not the number
            // itself.
            if (v.bits >= g_.decimals.size()) return Fail("a Decimal with its text");
            String(g_.decimals[v.bits]);
            return true;
        default: Raw(v.bits, 8); return true;
        }
    }

    // Writes a library record the first time a source id is asked for, and afterwards just returns
    // its new id. Because it may emit a whole record, it has to be called before the first byte of
    // the record that needs the id.
    bool LibraryFor(int32_t sourceId, int32_t& written) {
        if (auto it = libraries_.find(sourceId); it != libraries_.end()) {
            written = it->second;
            return true;
        }
        const Library* l = g_.FindLibrary(sourceId);
        if (!l) return Fail(fmt::format("a library with id {}", sourceId));
        written = ++counter_;
        libraries_.emplace(sourceId, written);
        U8(12);
        I32(written);
        String(l->name);
        return true;
    }

    bool AdditionalInfo(const TypeInfo& t, const std::unordered_map<int32_t, int32_t>& libs) {
        switch (t.type) {
        case BinaryType::Primitive: case BinaryType::PrimitiveArray: U8(uint8_t(t.primitive)); return true;
        case BinaryType::SystemClass: String(t.className); return true;
        // at() throws for a library that has no written id, so callers run LibraryFor on each such
        // type first.
        case BinaryType::Class: String(t.className); I32(libs.at(t.libraryId)); return true;
        default: return true;
        }
    }

    // Writes the record header of `o` under the written id `id`, and pushes a frame if members
    // or elements follow as records.
    bool Begin(const Object& o, int32_t id) {
        switch (o.kind) {
        case Object::Kind::String:
            U8(6);
            I32(id);
            String(o.text);
            return true;
        case Object::Kind::Class: {
            const ClassInfo& c = g_.classes[o.classIndex];
            // Records that reuse an earlier object's class description carry no member count, so a
            // wrong number of values could not be noticed by a reader.
            if (o.values.size() != c.memberNames.size()) return Fail(fmt::format("{} values for class {}", c.memberNames.size(), c.name));
            // A later object of the same class names the first one's id and skips names and types.
            // That id may be negative for a nested object; being nonzero is what counts.
            if (int32_t meta = metadata_[o.classIndex]) {
                U8(1);
                I32(id);
                I32(meta);
            } else {
                if (c.hasTypes && c.memberTypes.size() != c.memberNames.size()) return Fail(fmt::format("a type for each member of {}", c.name));
                int32_t lib = 0;
                if (!c.system && !LibraryFor(c.libraryId, lib)) return false;
                // Libraries named by member types go out here, ahead of the class record's tag
                // byte. Once that byte is written, nothing foreign may come between the fields.
                if (c.hasTypes)
                    for (const TypeInfo& t : c.memberTypes) {
                        int32_t unused;
                        if (t.type == BinaryType::Class && !LibraryFor(t.libraryId, unused)) return false;
                    }
                U8(c.hasTypes ? (c.system ? 4 : 5) : (c.system ? 2 : 3));
                I32(id);
                String(c.name);
                I32(int32_t(c.memberNames.size()));
                for (const auto& n : c.memberNames) String(n);
                if (c.hasTypes) {
                    // Two passes, because the type bytes of all members come first and their extra
                    // details follow as a second block in the same order.
                    for (const TypeInfo& t : c.memberTypes) U8(uint8_t(t.type));
                    for (const TypeInfo& t : c.memberTypes) AdditionalInfo(t, libraries_);
                }
                if (!c.system) I32(lib);
                metadata_[o.classIndex] = id;
            }
            if (!o.values.empty()) stack_.push_back({&o, 0});
            return true;
        }
        case Object::Kind::Array: {
            const ArrayInfo& a = g_.arrays[o.arrayIndex];
            // The number of cells is the product of the lengths, with a negative length taken as
            // 0: lengths 2 and 3 need exactly 6 values. Empty lengths are refused too, since
            // lengths[0] is read below.
            uint64_t cells = 1;
            for (int32_t l : a.lengths) cells *= uint64_t(l < 0 ? 0 : l);
            if (a.lengths.empty() || cells != o.values.size()) return Fail("as many array elements as its lengths say");
            switch (a.record) {
            case ArrayRecord::SinglePrimitive:
                if (a.element.type != BinaryType::Primitive) return Fail("a primitive element type");
                U8(15);
                I32(id);
                I32(a.lengths[0]);
                U8(uint8_t(a.element.primitive));
                // Primitive elements follow the header back to back without tags, so they are
                // finished here and no frame is pushed.
                for (const Value& v : o.values)
                    if (!Primitive(v, a.element.primitive)) return false;
                return true;
            case ArrayRecord::SingleObject:
            case ArrayRecord::SingleString:
                U8(a.record == ArrayRecord::SingleObject ? 16 : 17);
                I32(id);
                I32(a.lengths[0]);
                break;
            case ArrayRecord::Binary: {
                int32_t unused;
                if (a.element.type == BinaryType::Class && !LibraryFor(a.element.libraryId, unused)) return false;
                U8(7);
                I32(id);
                U8(uint8_t(a.shape));
                I32(int32_t(a.lengths.size()));
                for (int32_t l : a.lengths) I32(l);
                // Relies on the enum's order: the shapes from SingleOffset upwards are those that
                // carry lower bounds.
                if (a.shape >= BinaryArrayType::SingleOffset) {
                    if (a.lowerBounds.size() != a.lengths.size()) return Fail("a lower bound for each rank");
                    for (int32_t b : a.lowerBounds) I32(b);
                }
                U8(uint8_t(a.element.type));
                AdditionalInfo(a.element, libraries_);
                if (a.element.type == BinaryType::Primitive) {
                    for (const Value& v : o.values)
                        if (!Primitive(v, a.element.primitive)) return false;
                    return true;
                }
                break;
            }
            }
            if (!o.values.empty()) stack_.push_back({&o, 0});
            return true;
        }
        }
        return Fail("a known kind of object");
    }

    // Writes one value in a slot whose declared type is not primitive.
    bool Slot(const Value& v, bool untyped) {
        switch (v.kind) {
        case Value::Kind::Null:
            U8(10);
            return true;
        case Value::Kind::Primitive:
            // A primitive may fill a non-primitive slot only where the declared type leaves it
            // open, and there it brings its own type byte.
            if (!untyped) return Fail("a record of the declared type, found a primitive value");
            U8(8);
            U8(uint8_t(v.type));
            return Primitive(v, v.type);
        case Value::Kind::Reference: {
            const Object* t = g_.Find(v.ref);
            if (!t) return Fail(fmt::format("an object with id {}", v.ref));
            // Also true for an object that is queued but not yet emitted, so this can be a forward
            // reference.
            if (int32_t known = Written(*t)) {
                U8(9);
                I32(known);
                return true;
            }
            if (t->kind == Object::Kind::String || t->nested) {
                // Value types written in place get negative ids, as the platform numbers them.
                int32_t id = t->kind == Object::Kind::Class ? -(++counter_) : ++counter_;
                // Set before Begin and before the object's values are visited, so a cycle through
                // a nested object ends in a reference.
                Written(*t) = id;
                return Begin(*t, id);
            }
            // The id is reserved now and the record comes later; Emit picks the same id up through
            // Written.
            int32_t id = ++counter_;
            Written(*t) = id;
            queue_.push_back(t);
            U8(9);
            I32(id);
            return true;
        }
        }
        return false;
    }

    bool Emit(const Object& top) {
        if (!Begin(top, Written(top))) return false;
        while (!stack_.empty()) {
            // Slot may push a frame and move the stack's storage, so `next` is advanced before the
            // call and `f` is not touched after it. The new frame is then served first, which puts
            // a nested object's values right behind its header.
            Frame& f = stack_.back();
            const Object& o = *f.object;
            if (f.next >= o.values.size()) {
                stack_.pop_back();
                continue;
            }
            size_t i = f.next++;
            const Value& v = o.values[i];
            if (o.kind == Object::Kind::Class) {
                const ClassInfo& c = g_.classes[o.classIndex];
                const TypeInfo* t = c.hasTypes ? &c.memberTypes[i] : nullptr;
                if (t && t->type == BinaryType::Primitive) {
                    if (!Primitive(v, t->primitive)) return false;
                    continue;
                }
                if (!Slot(v, !t || t->type == BinaryType::Object)) return false;
                continue;
            }
            const ArrayInfo& a = g_.arrays[o.arrayIndex];
            // Neighbouring nulls in an array merge into one record. With nulls at 4, 5 and 6 the
            // run is 3, written as two bytes, and `next` jumps to 7. Null members of a class are
            // written one by one.
            if (v.IsNull()) {
                size_t end = i + 1;
                while (end < o.values.size() && o.values[end].IsNull()) ++end;
                size_t run = end - i;
                f.next = end;
                if (run == 1) U8(10);
                else if (run < 256) { U8(13); U8(uint8_t(run)); }
                else { U8(14); I32(int32_t(run)); }
                continue;
            }
            if (!Slot(v, a.element.type == BinaryType::Object)) return false;
        }
        return true;
    }
};

}  // namespace

// Each call gets a fresh Writer, because ids and tables belong to one stream and Run moves the
// output away.
Result<std::vector<uint8_t>> Write(const Graph& graph) { return Writer(graph).Run(); }

}  // namespace eng::nrbf
