// Course types (".TYP", slot 10): what kind of teaching a course is. Five
// types are built in, stored under fixed French names ("Aucun", "Cours",
// "TD", "TP", "Option") and shown under the dictionary's texts.
//
// Local record (32 bytes): identifier, colour, name string[13] (unique
// without regard to case), duration in places of the day grid, kind (0
// none, 1 course, 2 tutorial or practical, 3 option). Indexes: 1 name
// (unique), 2 identifier.
//
// Network record by base version: before 2.0.12 the name alone (14 bytes;
// an empty name is read as "Cours"); before 4.0.99 the name and the colour
// at 16 (20 bytes); then name, colour at 16, duration at 20 and kind at 24
// (28 bytes). What an older layout does not carry takes the defaults:
// colour 0xFF00000F, the grid's places per hour, kind 1.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <string>

struct TypeTypologieCours {
    int32_t Identifiant;
    int32_t Couleur;
    TypeChaineCourte<13> Nom;
    uint8_t Libre[2];
    int32_t Duree;
    uint8_t Genre;
    uint8_t Reserve[3];
};
static_assert(sizeof(TypeTypologieCours) == 32);

inline constexpr int32_t SlotTypologieCours = 10;
inline constexpr int32_t TailleReseauTypologieCours = 28;
inline constexpr int32_t CouleurTypologieCoursDefaut = static_cast<int32_t>(0xFF00000Fu);

// TableTypologieCours, DefinitionTypologieCours, CreerTableTypologieCours,
// LibererTableTypologieCours, EmpilerTypologieCours, DepilerTypologieCours,
// SelectionnerTypologieCours, TypologieCoursCourant (the work record),
// IdentifiantTypologieCours (model/frame/UniteTable.h).
QZ_UNITE_TABLE(TypologieCours, TypeTypologieCours)

// Zeroes the work record, then colour 0xFF00000F, the grid's places per
// hour, kind 0.
void InitialiserTypologieCours();
// Creates a type (name cut to 13 characters). An empty name is refused, and
// so is the display text of "Cours" (without regard to case) once the table
// holds two types or more; nothing is sent then. Outside exclusive mode the
// request carries the image of a local record (name at 8, kind at 28) and
// the answer's identifier is selected (the result). In exclusive mode a type
// that is not built in takes the duration of "Aucun".
[[nodiscard]] bool CreerTypologieCours(const std::string& nom, uint8_t genre);
// The five built-in types, in the order "Aucun", "Cours", "TD", "TP",
// "Option"; each once.
void CreerTypologiesCoursParDefaut();
// The current type is one of the five built in (byte comparison).
bool EstTypologieCoursPredefinie();
// Makes "Aucun" / "Cours" current through the name index; true when found
// (otherwise the record current before stays current).
bool ChercherTypologieAucun();
bool ChercherTypologieNommeeCours();
// Record number of "Aucun", 0 when it is missing or the table does not
// exist; the position is kept.
uint32_t TypologieCoursAucun();
// Duration of "Aucun", 0 when it is missing; the position is kept.
int32_t DureeTypologieCoursAucun();
// Kind of a record number; 1 when it is not a live record.
uint8_t GenreTypologieCours(uint32_t numero);
// Name of a record number into `nom`, left unchanged when it is not a live
// record.
void NomTypologieCours(uint32_t numero, std::string& nom);
// The kind a course type takes when a service creates it from a name the
// base does not hold: a course. Every port that names course types by text
// (subject types of modules and curricula, the type of a course) goes
// through TrouverOuCreerTypologieCours, so that they agree.
inline constexpr uint8_t GenreTypologieCoursCreeeParNom = 1;
// The record number of the course type named `nom` (name index, exact,
// without regard to case); when none is, a type of that name and of kind
// GenreTypologieCoursCreeeParNom is created (`cree` then true). 0 when the
// creation was refused. The type found or created is current.
uint32_t TrouverOuCreerTypologieCours(const std::string& nom, bool& cree);
// Display texts of the built-in types.
std::string TexteTypologieCoursParDefaut();
std::string TexteTypologieCoursTD();
std::string TexteTypologieCoursTP();
std::string TexteTypologieCoursOption();
std::string TexteTypologieCoursAucun();
