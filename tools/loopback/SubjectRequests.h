// How the loopback data server applies the requests of subjects (".MAT",
// family 0x0E) and subject relations (".RLM", family 0x0F) that are more
// than one field written in place:
//  - 0x800E0100 a subject: 49 bytes (code string[16] at 0, label string[30]
//    at 17, the forced flag at 48); refused when another subject has the
//    same label and code without regard to case. The subject takes the
//    next subject number, flag A and the default colour; unless it is the
//    empty subject or its label is "Réservation de salles" or "Matière à
//    preciser", its relation with itself follows it (two orders). The
//    answer is the subject's identifier;
//  - 0x800E0300 a subject by the parameter: everything that names it goes
//    first, each deletion pushed: its courses as a whole (a parent with its
//    children, each with its relations, availabilities, protections and
//    memo: tools/loopback/CourseRequests.h), its relations, its
//    contributions (tools/loopback/ContributionRequests.h), its family
//    relations and the resource-subject relations (".RRM") that name it;
//    the empty subject is refused; 0x800E0302 the subjects of an identifier
//    buffer (int32 count, identifiers), answered with the buffer of those
//    not deleted;
//  - 0x800F0100 a relation: 8 bytes, the identifiers of subjects A and B,
//    both live; (A, B) and, when they differ, (B, A) are stored (refused
//    when (A, B) exists); the answer is the identifier of (A, B);
//  - 0x800F0302 every relation of a subject: its identifier as 4 bytes.
// The field changes and the deletion of one relation are plain rows of
// tools/loopback/TableRequests.cpp.
#pragma once

#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include <string>

namespace loopback {

inline constexpr int kSubjects = 11, kSubjectRelations = 12;

// Applies `request` when its code is one of those above (true), else
// leaves `result` alone and returns false.
bool applySubjectRequest(Store& store, const Request& request, RequestResult& result);

// The default subjects (0x800E0000): the empty subject when the table has
// none (the next subject number, no relation); each creation pushed.
void createDefaultSubjects(Store& store, RequestResult& result);

// Whether a subject of that code and label relates to itself (not the empty
// subject nor the two special labels, Windows-1252).
bool subjectRelatesToItself(const std::string& code, const std::string& label);
// Another subject than `self` has the label and code of `record` (letter
// case aside), or its non-empty external identifier.
bool subjectDuplicate(const Store& store, std::int32_t self, const Bytes& record);

} // namespace loopback
