// The references between the records of a timetable base, read from the
// network records of the current layout (the loopback data server's store,
// or the model's tables written back to the network): which field of which
// table names a record of which table, and the check that every such name
// is a live record. A base in which a record names a record that is gone is
// corrupt: a deletion must take with it every record that names the deleted
// one.
//
// A reference is the identifier of the record named, or for a few fields
// its number (a course's memo and site, a room's site, a TD's or option's
// partition, the sites of a travel, the parent of a publication node); 0
// names nothing. The table of an element depends on a kind: a family
// relation's element is of its family's kind, a contribution's of the
// contribution's element kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TSupNetBase;

namespace qzmodele {

using RecordsBase = std::map<int, std::map<std::int32_t, std::vector<std::uint8_t>>>; // slot -> id -> record

// One field that names a record.
struct ReferenceTrouvee {
    int slot;             // the table of the record that names
    std::int32_t id;      // that record
    std::size_t decalage; // the field
    int cible;            // the table of the record named (-1: a kind that names no table)
    std::int32_t valeur;  // the identifier or number in the field
    bool parNumero;       // the field holds the record's number, not its identifier
};

// Every non-zero reference of the base's records.
std::vector<ReferenceTrouvee> References(const RecordsBase& base);

// The references that name no live record, as readable lines.
std::vector<std::string> ReferencesPendantes(const RecordsBase& base);

// The references that name record `id` of `slot` (its identifier, or its
// number for the fields that hold numbers).
std::vector<ReferenceTrouvee> ReferencesVers(const RecordsBase& base, int slot, std::int32_t id);

// The model's tables as network records of the current layout, by
// identifier; a record that cannot be written (a conversion that finds a
// reference gone) is listed in `illisibles`.
RecordsBase RecordsDuModele(TSupNetBase& base, std::vector<std::string>& illisibles);

} // namespace qzmodele
