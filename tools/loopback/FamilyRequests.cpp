/*
 * Edits three linked tables: families, sub-families that name their family, and relations that tie
 * an element to a sub-family and its family. applyFamilyRequest takes the table from the code's
 * high half and the operation from its low half, then hands over to create, change or one of the
 * removals. These check their input against the store, change it and queue an order for each
 * record touched. removeFamilyRelationsOf gives other modules the same removal for an element they
 * delete.
 */
#include "tools/loopback/FamilyRequests.h"

#include "messaging/Octets.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <vector>

namespace loopback {

namespace {
namespace family_requests {

using Bytes = Store::Bytes;

// Record layouts: a family has its kind in byte 0 and its label at 1; a sub-family has its
// family's identifier at 0 and its name at 4; a relation has the element at 0, the family at 4 and
// the sub-family at 8.
constexpr int kFamilles = 8, kSousFamilles = 9, kRelations = 20;

// Another record of the table has the same scope bytes and a text equal
// without regard to case (a short string of 14 bytes at `texte`).
bool duplicate(const Store& store, int slot, std::int32_t self, const Bytes& record, std::size_t portee,
               std::size_t taillePortee, std::size_t texte)
{
    for (const auto& [identifier, other] : store.records(slot))
        if (identifier != self && std::equal(record.begin() + static_cast<long>(portee),
                                             record.begin() + static_cast<long>(portee + taillePortee),
                                             other.begin() + static_cast<long>(portee)) &&
            ComparerChainesCourtes(record.data() + texte, other.data() + texte, 14) == 0)
            return true;
    return false;
}

// For families and sub-families only: the scope is the kind byte or the family's identifier, so
// two families may each have a sub-family of the same name. A 12-byte relation is too short for
// the 14-byte text read at 4.
bool duplicateOf(const Store& store, int slot, std::int32_t self, const Bytes& record)
{
    return slot == kFamilles ? duplicate(store, slot, self, record, 0, 1, 1)
                             : duplicate(store, slot, self, record, 0, 4, 4);
}

std::vector<std::int32_t> matching(const Store& store, int slot, std::size_t offset, std::int32_t value)
{
    return store.withField(slot, offset, value);
}

void removeOne(Store& store, int slot, std::int32_t id, RequestResult& r)
{
    // An order is queued only for a record that was really removed.
    if (store.remove(slot, id))
        r.orders.push_back(modificationOrder(2, slot, id));
}

// Deletes a record with what hangs on it; false when it is not there.
bool removeWithDependants(Store& store, int slot, std::int32_t id, RequestResult& r)
{
    if (!store.find(slot, id))
        return false;
    if (slot == kFamilles) {
        // Relations carry the family's identifier themselves, so this one search also catches
        // those of its sub-families. That is why the sub-families below can go through removeOne,
        // without a search of their own. Dependants go first, so their orders precede the
        // family's.
        for (std::int32_t rel : matching(store, kRelations, 4, id))
            removeOne(store, kRelations, rel, r);
        for (std::int32_t sf : matching(store, kSousFamilles, 0, id))
            removeOne(store, kSousFamilles, sf, r);
    } else if (slot == kSousFamilles) {
        for (std::int32_t rel : matching(store, kRelations, 8, id))
            removeOne(store, kRelations, rel, r);
    }
    removeOne(store, slot, id, r);
    return true;
}

Bytes identifierAnswer(std::int32_t identifier)
{
    Bytes a;
    AjouterU32(a, static_cast<std::uint32_t>(identifier));
    return a;
}

// Checks and stores a new record. For a relation the request gives only element and sub-family;
// the family is looked up, so the two can't disagree.
RequestResult create(Store& store, int slot, const Bytes& data)
{
    RequestResult r;
    Bytes record;
    if (slot == kRelations) {
        if (data.size() != 8)
            return r;
        const std::int32_t element = LireI32(data.data()), sousFamille = LireI32(data.data() + 4);
        const Bytes* sf = store.find(kSousFamilles, sousFamille);
        if (!sf)
            return r;
        const std::int32_t famille = LireI32(sf->data());
        // An element has one place per family. If sub-families 30 and 31 belong to family 4,
        // element 7 in 30 is stored as 7, 4, 30, and a request for 7 in 31 is then refused.
        for (const auto& [id, other] : store.records(kRelations))
            if (LireI32(other.data()) == element && LireI32(other.data() + 4) == famille)
                return r;
        record.resize(12);
        PoserI32(record.data(), element);
        PoserI32(record.data() + 4, famille);
        PoserI32(record.data() + 8, sousFamille);
    } else {
        if (data.size() != static_cast<std::size_t>(Store::recordSize(slot)))
            return r;
        record = data;
        // The family must exist before the sub-family that names it.
        if (slot == kSousFamilles && !store.find(kFamilles, LireI32(record.data())))
            return r;
        // No record has to be left out of the comparison, as the new one is not stored yet; 0 is
        // what the store returns when it creates nothing.
        if (duplicateOf(store, slot, 0, record))
            return r;
    }
    const std::int32_t id = store.create(slot, record);
    if (id == 0)
        return r;
    r.result = 1;
    r.answer = identifierAnswer(id);
    // The order carries the record as stored: for a relation the 12 bytes with the family, not the
    // 8 received.
    r.orders.push_back(modificationOrder(0, slot, id, record));
    return r;
}

// Overwrites part of a record, from `offset` on, in a copy. The store is touched only once the
// copy has passed the duplicate test, so a refusal leaves the record as it was. The record itself
// is left out of that test, which lets a label change only its case.
RequestResult change(Store& store, int slot, std::int32_t id, const Bytes& data, std::size_t offset)
{
    RequestResult r;
    const Bytes* current = store.find(slot, id);
    if (!current || offset + data.size() > current->size() || data.empty())
        return r;
    Bytes record = *current;
    std::copy(data.begin(), data.end(), record.begin() + static_cast<long>(offset));
    if (duplicateOf(store, slot, id, record) || !store.modify(slot, id, record))
        return r;
    r.result = 1;
    r.orders.push_back(modificationOrder(1, slot, id, record));
    return r;
}

RequestResult removeSet(Store& store, int slot, const Bytes& data)
{
    RequestResult r;
    if (data.size() < 4)
        return r;
    const std::int32_t count = LireI32(data.data());
    // A negative count is refused before the conversion to an unsigned size; the size must then
    // match exactly, so the reads below stay within the data.
    if (count < 0 || data.size() != 4 + 4 * static_cast<std::size_t>(count))
        return r;
    std::vector<std::int32_t> kept;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t id = LireI32(data.data() + 4 + 4 * static_cast<std::size_t>(i));
        // A failure does not stop the others. An identifier given twice is deleted the first time
        // and reported the second: 2, 5, 5 is answered 1, 5.
        if (!removeWithDependants(store, slot, id, r))
            kept.push_back(id);
    }
    // The result is 1 even when some or all identifiers were kept; the client learns which from
    // the answer, a lone 0 count if none.
    r.result = 1;
    AjouterU32(r.answer, static_cast<std::uint32_t>(kept.size()));
    for (std::int32_t id : kept)
        AjouterU32(r.answer, static_cast<std::uint32_t>(id));
    return r;
}

// The relations of an element in the families of kind `genre`, removed.
void removeRelationsOfElement(Store& store, std::int32_t element, std::uint8_t genre, RequestResult& r)
{
    for (std::int32_t rel : matching(store, kRelations, 0, element)) {
        const Bytes* famille = store.find(kFamilles, LireI32(store.find(kRelations, rel)->data() + 4));
        // The kind must match because elements come from different tables: curriculum 12 and
        // module 12 may both have relations under element 12. A relation whose family is not found
        // stays.
        if (famille && (*famille)[0] == genre)
            removeOne(store, kRelations, rel, r);
    }
}

RequestResult removeOfElement(Store& store, const Bytes& data)
{
    RequestResult r;
    if (data.size() != 8)
        return r;
    // The kind is byte 0 and the element is at 4. An element without such relations is still
    // answered 1.
    removeRelationsOfElement(store, LireI32(data.data() + 4), data[0], r);
    r.result = 1;
    return r;
}

int slotOfFamily(std::uint32_t code)
{
    switch (code >> 16) {
    case 0x800B:
        return kFamilles;
    case 0x800C:
        return kSousFamilles;
    case 0x8013:
        return kRelations;
    default:
        return -1;
    }
}

} // namespace family_requests
} // namespace

void removeFamilyRelationsOf(Store& store, std::int32_t element, std::uint8_t familyKind, RequestResult& result)
{
    family_requests::removeRelationsOfElement(store, element, familyKind, result);
}

bool isFamilyRequest(std::uint32_t code)
{
    return family_requests::slotOfFamily(code) >= 0;
}

// Expects a code that isFamilyRequest accepts; with another one the slot would be -1 and could
// reach the store. A case that returns keeps `known` true, even for a refusal, while a break leads
// to the end, where `known` becomes false.
RequestResult applyFamilyRequest(Store& store, const Request& q, bool& known)
{
    known = true;
    const int slot = family_requests::slotOfFamily(q.code);
    const auto id = static_cast<std::int32_t>(q.value);
    RequestResult r;
    switch (q.code & 0xFFFF) {
    case 0x0000:
        // Answered without touching the store; the renaming of a default family is done by
        // createDefaultRecords.
        r.result = 1;
        return r;
    case 0x0100:
        return family_requests::create(store, slot, q.data);
    case 0x0200:
        if (slot != family_requests::kFamilles)
            break;
        // 15 bytes are the whole family record, kind included, so the copy starts at offset 0.
        return q.data.size() == 15 ? family_requests::change(store, slot, id, q.data, 0) : r;
    case 0x0201:
        if (slot == family_requests::kRelations)
            break;
        // Only the 14 bytes of the text change, at 1 in a family and at 4 in a sub-family; the
        // kind or the family's identifier stays.
        return q.data.size() == 14
                   ? family_requests::change(store, slot, id, q.data, slot == family_requests::kFamilles ? 1 : 4)
                   : r;
    case 0x0300:
        if (q.data.empty() && family_requests::removeWithDependants(store, slot, id, r))
            r.result = 1;
        else
            r.orders.clear();
        return r;
    case 0x0301: {
        if (!q.data.empty())
            return r;
        // The identifiers are gathered first because the removals change the table that this loop
        // walks.
        std::vector<std::int32_t> ids;
        for (const auto& [i, record] : store.records(slot))
            ids.push_back(i);
        for (std::int32_t i : ids)
            family_requests::removeWithDependants(store, slot, i, r);
        r.result = 1;
        return r;
    }
    case 0x0302:
        // The same low half has two meanings: for relations the data names an element and a kind,
        // for the other two tables it is a list of identifiers.
        return slot == family_requests::kRelations ? family_requests::removeOfElement(store, q.data)
                                                   : family_requests::removeSet(store, slot, q.data);
    default:
        break;
    }
    known = false;
    return r;
}

} // namespace loopback
