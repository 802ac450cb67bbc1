// The computations behind the course sheet: the week summary of the current
// course (which weeks may still be added to it, between which week counts
// it may move), the occupation words of a resource's places, the display
// order of the week-domain items, and the two duration texts of a subject.
#pragma once

#include "runtime/Domaine.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

// The week summary of a course; "mobile" counts follow Mobile, a parent
// counts its children. Weeks sets are empty and counts 0 unless filled.
struct TypeResumeSemainesCours {
    int32_t NombreCoursMobiles = 0;
    int32_t NombreCoursDansDomaine = 0;  // with weeks in Domaine
    int32_t NombreCoursComptes = 0;      // mobile courses counted for the week counts
    int32_t MinimumSemaines = 0;
    int32_t MaximumSemaines = 0;         // 999 for cumulable lessons
    int32_t SemainesAffichees = 0;
    int32_t NombreSemaines = 0;          // of a mobile course, -1 otherwise
    TypeDomaineHebdomadaire DomainePotentiel;
    TypeDomaineHebdomadaire PotentielAjoutable;
    TypeDomaineHebdomadaire PotentielNonCommun;  // of a mobile parent
    TypeDomaineHebdomadaire Domaine;
    TypeDomaineHebdomadaire DomaineAjoutable;
    TypeDomaineHebdomadaire DomaineNonCommun;    // of a parent
    TypeDomaineHebdomadaire PotentielHorsVerrouillage;
};

// Fills `resume` for the current course. With the display mode 2 the
// summary holds only the counters, the copies of the sets and the week
// counts (and a parent's weeks not shared by all its children).
void ResumeSemainesCours(TypeResumeSemainesCours& resume, uint8_t modeAffichage = 0);

// The current course's Domaine (`quel` 1) or DomainePotentiel (2),
// intersected with the same set of each of its children.
void SemainesCommunesFils(int32_t quel, TypeDomaineHebdomadaire& semaines);

// A heading of the course sheet, as the occupation words read it: its
// weeks, the courses it shows, the subject selected in it, and the
// per-day totals (in places, one per day of the week grid) of the courses
// of a related subject that it does not show.
struct TypeRubriqueFiche {
    TypeDomaineHebdomadaire Semaines;
    std::set<uint32_t> Cours;
    uint32_t Matiere = 0;
    std::vector<int32_t> DureesParJour;
};

// The occupation words of the current resource over `semaines`: one word
// per place of the week, plus one (model/placement/SupDispo.h). For a room group of
// several rooms the words are the shared grid's summary. Otherwise the
// resource's unavailabilities set the flags (type 1 the first kind, type 0
// outside type-1 weeks the second kind; "all weeks" when they cover every
// week asked), then each placed child or simple course of the resource,
// over its weeks cut to its relation's, writes its record number on the
// places it covers, or 0x03FFFFFF where another course already stands.
// With `rubrique` the weeks asked are cut to the heading's, and a course
// reached through a diploma, TD or option, of a subject related to the
// heading's and not among its courses, adds its duration to the heading's
// total of the course's day. With `avecRessourcesLiees` the resources
// related to the current one (TraiterRessource, model/placement/SupTraiterRessource.h,
// extended, not deep) write into the same words: a flag once set stays
// set, and a place held by two courses holds 0x03FFFFFF.
void CalculerOccupationPlacesRessource(TypeRubriqueFiche* rubrique, const TypeDomaineHebdomadaire& semaines,
                                       std::vector<uint32_t>& mots, bool avecRessourcesLiees);

// Positions of the five week-domain items: 0, 1, -1, 2, 3 with the
// optional item hidden (the default), 0 to 4 with it shown.
void DefinirOrdreAffichageDomaine(bool avecElementOptionnel);
const std::array<int32_t, 5>& OrdreAffichageDomaine();

// The current subject's maximum hours per day (MHJ) and per week (MHH),
// kept in places, as texts: with `centiemes` hours and hundredths after
// ","; otherwise hours, the separator (the text of "SupConstH" when empty)
// and two-digit minutes. Hours through the mask "#0" when `masqueDiese`,
// "0" otherwise.
void TexteMHJMatiere(bool centiemes, bool masqueDiese, const std::string& separateur, std::string& texte);
void TexteMHHMatiere(bool centiemes, bool masqueDiese, const std::string& separateur, std::string& texte);

// The course sheet's storage: eight place sets (one bit per place of the
// week, MotsEnsemblePlaces words each) and the sheet's headings.
struct TypeFicheCours {
    std::array<std::vector<uint32_t>, 8> Places;
    std::list<TypeRubriqueFiche> Rubriques;
};

// The sheet block: made (with cleared place sets sized on the current week
// grid, no headings) by CreerFicheCours, which frees a previous block
// first; freed with its headings by LibererFicheCours. Null until made.
void CreerFicheCours();
void LibererFicheCours();
TypeFicheCours* FicheCours();
// Frees the sheet's headings (nothing without a sheet).
void LibererRubriques();
