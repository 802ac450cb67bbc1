// Subject contributions (".PAM"): how many hours of a subject, of one course
// type, an element (curriculum, resource or module) must receive.
//
// The table is not built yet. Until it is, the routines below that other
// units call answer as an empty table would: no contribution to walk, none
// to delete.
#pragma once

#include <cstdint>
#include <functional>

// Element kinds of a contribution.
inline constexpr uint8_t GenreApportCursus = 0;
inline constexpr uint8_t GenreApportModule = 2;

// What a walk routine reads of the contribution in hand: its record
// number, its subject and course type (record numbers) and its duration.
struct TApportMatiere {
    uint32_t Numero = 0;
    uint32_t Matiere = 0;
    uint32_t Typologie = 0;
    int32_t Duree = 0;
};

// Walks the contributions of one element of a kind, calling `routine` until
// it returns true; true when stopped. Empty table: false, no call.
bool ParcourirApportsMatiereElement(uint8_t genre, uint32_t element,
                                    const std::function<bool(const TApportMatiere&)>& routine);
// Deletes every contribution of one element of a kind. Empty table: nothing
// to delete, true.
bool SupprimerApportsMatiereElement(uint32_t element, uint8_t genre);
// Deletes every contribution of a subject (record number). Empty table:
// nothing deleted, nothing sent; true.
bool SupprimerApportsDeMatiere(uint32_t matiere);
