// Compaction of course families: children of a parent course that became
// identical but for their weeks are merged, and a parent left with one
// child takes it back as a simple course. Each child keeps in OptionsCours
// why it still differs from its siblings (the difference bits):
//   1 placement (state, place or overlapping weeks)
//   2 content
//   4 duration, subject or resources (always with 2: 6)
//
// Outside exclusive mode the data server compacts:
//   0x80190400 the course's identifier as parameter, no data; the answer
//              (a course identifier) becomes current
//   0x80190401 no parameter, the identifier buffer of the courses; the
//              answer is the identifier buffer of those compacted
//
// Main thread only.
#pragma once

#include "dataclient/CodesTraitement.h"

#include <cstdint>

struct TypeCours;
struct TypeEnsembleTrie;

// The fields DifferencesCours compares.
enum : uint16_t {
    DiffDuree = 0x0001,
    DiffMatiere = 0x0002,
    DiffTypologie = 0x0004,
    DiffPonderation = 0x0008,
    DiffPonderationT2 = 0x0010,
    DiffProtege = 0x0020,
    DiffProprietaire = 0x0040,
    DiffMemo = 0x0080,
    DiffEtat = 0x0100,
    DiffMobile = 0x0200,
    DiffPlaceVariable = 0x0400,
    DiffPlace = 0x0800,
    DiffDomaine = 0x1000,
    DiffRessources = 0x2000,
    DiffSite = 0x4000,
    DiffTout = 0x7FFF,
    DiffContenu = 0x66FF,
};

// While suspended (a counter), CompacterCours does nothing and answers
// true.
void SuspendreCompactage();
void ReprendreCompactage();
bool CompactageSuspendu();

// Compaction suspended for the life of the guard.
struct TGardeCompactage {
    TGardeCompactage() { SuspendreCompactage(); }
    ~TGardeCompactage() { ReprendreCompactage(); }
    TGardeCompactage(const TGardeCompactage&) = delete;
    TGardeCompactage& operator=(const TGardeCompactage&) = delete;
};

// Compacts the family of the current course (its parent and siblings, or
// its children). Locally true when two children were merged.
[[nodiscard]] bool CompacterCours();
// Compacts each course of `ensemble`; the set then holds the courses
// compacted. Locally, more than one course are counted in the progress
// display.
[[nodiscard]] bool CompacterEnsembleCours(TypeEnsembleTrie& ensemble);

// 0 when courses `a` and `b` (record numbers) agree on every field of
// `masque`, else the difference value of the first field that differs.
uint8_t DifferencesCours(uint32_t a, uint32_t b, uint16_t masque);
// Merges course `b` into course `a` when they do not differ at all;
// `difference` receives their difference value.
[[nodiscard]] bool FusionnerCours(uint32_t a, uint32_t b, uint8_t& difference);
// The difference bits of the children of the current course, stored in
// each child's OptionsCours.
void CalculerDifferencesFils();
// For a mobile course (or the parent of a mobile child): each child's
// potential weeks become its weeks plus the parent's potential weeks no
// child holds.
void RecalculerPotentielFils();
// The parent of the current child rebuilt from its children.
void RecalculerParent();
// The children of a fixed parent (the current course, or the parent of the
// current child) share their relations: each child receives the relations
// of the others, a relation to the same resource and occurrence taking the
// union of the weeks. Nothing for a mobile parent.
void HarmoniserRelationsFils();
// The children of a mobile parent (the current course, or the parent of
// the current child) keep their relations only over their weeks (Domaine
// when placed, potential weeks otherwise); a relation left without weeks
// is removed. Nothing for a fixed parent.
void RestreindreRelationsFils();
