// Network layouts written as field rows, and the one converter that reads
// them.
//
// A layout of a table is the list of its fields: where each one lies in the
// network record (offset, length), what kind of value it is, and where it
// goes in the local record. The same rows convert a network record into a
// local record and back, so they are also the written form of the layout.
//
// Kinds (network side little-endian, local side the record's own struct):
//  - Texte: a short string of n bytes (length byte, capacity n - 1); the
//    local field is a short string of LongueurLocale bytes (same when 0);
//    a longer text is cut to the capacity of the destination;
//  - Entier / Cardinal: a signed / unsigned integer of 1, 2, 4 or 8 bytes,
//    widened (sign or zero) or cut to the width of the other side;
//  - Octet: an unsigned integer of one byte;
//  - Reel: an 8-byte double;
//  - Reference: the identifier (int32) of a record of the table of slot
//    Slot; the local field is that record's record number (uint32, 0 none).
//    Reading an identifier that no record holds leaves the local field as
//    it was; writing a number that is no live record writes 0;
//  - Zero: bytes written as zero and never read;
//  - Octets: bytes copied as they are.
// Bytes of the network record that no row covers are written as zero.
//
// A row never reaches beyond its record: the converter checks every row
// against the declared sizes before it writes anything, and fails (writes
// nothing) when one does not fit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class TGenreChamp : uint8_t { Texte, Entier, Cardinal, Octet, Reel, Reference, Zero, Octets };

struct TChampReseau {
    int32_t Decalage = 0;       // offset in the network record
    int32_t Longueur = 0;       // bytes in the network record
    TGenreChamp Genre = TGenreChamp::Zero;
    int32_t Local = -1;         // offset in the local record (-1: none)
    int32_t LongueurLocale = 0; // bytes in the local record (0: as Longueur)
    int32_t Slot = -1;          // Reference: slot of the referenced table
};

// ---- Rows ----------------------------------------------------------------------
// Text of capacity `capacite` (capacite + 1 bytes) at `decalage`, into the
// local short string at `local` of capacity `capaciteLocale` (0: the same).
constexpr TChampReseau ChampTexte(int32_t decalage, int32_t capacite, int32_t local, int32_t capaciteLocale = 0)
{
    return {decalage, capacite + 1, TGenreChamp::Texte, local, capaciteLocale ? capaciteLocale + 1 : 0, -1};
}
constexpr TChampReseau ChampEntier(int32_t decalage, int32_t longueur, int32_t local, int32_t longueurLocale = 0)
{
    return {decalage, longueur, TGenreChamp::Entier, local, longueurLocale, -1};
}
constexpr TChampReseau ChampCardinal(int32_t decalage, int32_t longueur, int32_t local, int32_t longueurLocale = 0)
{
    return {decalage, longueur, TGenreChamp::Cardinal, local, longueurLocale, -1};
}
constexpr TChampReseau ChampOctet(int32_t decalage, int32_t local, int32_t longueurLocale = 0)
{
    return {decalage, 1, TGenreChamp::Octet, local, longueurLocale, -1};
}
constexpr TChampReseau ChampReel(int32_t decalage, int32_t local)
{
    return {decalage, 8, TGenreChamp::Reel, local, 8, -1};
}
constexpr TChampReseau ChampReference(int32_t decalage, int32_t slot, int32_t local)
{
    return {decalage, 4, TGenreChamp::Reference, local, 4, slot};
}
constexpr TChampReseau ChampZero(int32_t decalage, int32_t longueur)
{
    return {decalage, longueur, TGenreChamp::Zero, -1, 0, -1};
}
constexpr TChampReseau ChampOctets(int32_t decalage, int32_t longueur, int32_t local)
{
    return {decalage, longueur, TGenreChamp::Octets, local, longueur, -1};
}

// ---- Converter -----------------------------------------------------------------

// Empty when every row fits a network record of `tailleReseau` bytes and a
// local record of `tailleLocale` bytes with a width its kind allows; else
// what is wrong with the first row that does not.
std::string ControlerChamps(std::span<const TChampReseau> champs, int32_t tailleReseau, int32_t tailleLocale);

// Network record -> local record: each row's field is written into the
// local record; the other local bytes stay as they are. False (nothing
// written) when a row does not fit.
bool ChampsVersLocal(std::span<const TChampReseau> champs, const uint8_t* reseau, int32_t tailleReseau, void* local,
                     int32_t tailleLocale);

// Local record -> network record of `tailleReseau` bytes: zero-filled, then
// each row's field. False (nothing written) when a row does not fit.
bool ChampsVersReseau(std::span<const TChampReseau> champs, const void* local, int32_t tailleLocale, uint8_t* reseau,
                      int32_t tailleReseau);
