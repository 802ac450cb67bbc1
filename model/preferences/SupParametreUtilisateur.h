// The user-parameter stream: the binary stream in which the data server
// keeps each user's parameters. The server sends it after the base, inside
// the user-information block; the client writes it back there when asked.
//
// Layout (docs/formats/user-parameter-stream.md): a 256-byte header of 64
// int32 words, then the body items, most of them size-prefixed blocks
// (int32 size, then the bytes), some of them parts of other units in their
// own formats. The reader reads every version from 3.0.11 on (older ones,
// and headers that cannot be read, give the reset); the writer always
// writes version 6.0.7 build 2. A block of another size than expected
// fails its item alone: the item takes its default and the reading goes
// on. Nothing here raises.
//
// Main thread only.
#pragma once

#include "runtime/Stream.h"

#include <cstdint>
#include <string>

// Values of this unit, only read and written by the stream.
extern int32_t EntierUtilisateur1;
extern int32_t EntierUtilisateur2;
extern std::string NomJeuCouleurs0;
extern std::string NomJeuCouleurs1;
extern std::string NomJeuCouleurs3;

// The block reader of the stream (replaceable): true when the stored size
// equals `taille` and every byte came. Another size reads the smaller of
// both into the buffer and skips the rest of a longer block.
using TypeLecteurBloc = bool (*)(Stream& flux, void* tampon, int32_t taille);
extern TypeLecteurBloc LecteurBlocParametres;
bool LireBlocParametres(Stream& flux, void* tampon, int32_t taille);
bool EcrireBlocParametres(Stream& flux, const void* tampon, int32_t taille);

// The option bytes of the course treatments are stored as a code: 0 for
// 0, 1 for 34, 2 for another value with bit 2 set, 4 otherwise; decoded
// 1 -> 34, 2 -> 2, 4 -> 32, anything else -> 0.
int32_t CoderOptionsTraitement(uint8_t option);
uint8_t DecoderOptionsTraitement(int32_t code);
// Streams older than 3.1.0: element 3 of ReglagesOccupationEntete + 1 when
// above 1, element 5 + 1 (bytes).
void AjusterReglagesAvant310();

// Rebuilds the user parameters and the values of the other units that the
// stream carries from the stream at its position.
void LireFluxParametresUtilisateur(Stream& flux);
// Writes them (version 6.0.7.2); the result of the last block write.
bool EcrireFluxParametresUtilisateur(Stream& flux);
// The reset: default parameters, everything extracted, default columns and
// display choices.
void InitialiserParametresUtilisateur();
// The extraction part: six lists (subjects, resource relations, courses,
// students, modules, curricula) of identifier and flag entries.
bool LireExtraction(Stream& flux);
bool EcrireExtraction(Stream& flux);
// Runs after every reading and every reset: the visibilities again.
void TerminerLectureParametresUtilisateur();
