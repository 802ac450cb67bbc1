// Which element each leading column of the four service lists shows, so
// that the lists can colour it: one byte per column position, in four
// groups of 5 bytes, the summary by subject (list kind 16, column
// positions 1..5), by teacher (18), by diploma (20) and by room (22, these
// three for column positions 0..4).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

// What a colour column shows.
enum : uint8_t {
    CouleurAucune = 0,
    CouleurFamille = 1,
    CouleurMatiere = 2,
    CouleurProfesseur = 3,
    CouleurDiplome = 4,
    CouleurSalle = 5,
};

inline constexpr int NombreColonnesCouleurs = 5;

// A setting of the service lists only kept with the user's parameters (0
// at start).
extern uint8_t ReglageServices;

// The table: group g (0 subject, 1 teacher, 2 diploma, 3 room) at
// g x 5; the summary by subject's byte i is its column position i + 1.
const std::array<uint8_t, 4 * NombreColonnesCouleurs>& ColonnesCouleurs();

// Fills the table from the positions of the columns in the list-column
// table (model/preferences/SupColon.h). `colonneMatiere`: the user parameter that
// shows the subject column of the summary by subject. A position outside
// its group's range is left out.
void InitialiserColonnesCouleurs(bool colonneMatiere);
