// The timetable base: its 42 network tables in their fixed registration
// order, the network layout each table uses for the version of the base
// being read, creating and freeing all tables at once, and the whole-base
// stream that the data server sends when the base is opened.
//
// Whole-base stream (docs/formats/whole-base-stream.md gives every byte):
//
//   name          256 bytes: the base's file name as a short string (length
//                 byte, up to 255 characters); it ends in ".SMP" (any case)
//                 or has no extension
//   control item  int32 size S, then S bytes: the preferences block
//                 (model/SupPreferences.h); it sets the version of the base,
//                 so it comes first
//   42 items      int32 size, then the image of the table of slot 0, 1, ...
//                 41 (model/TableModele.h: a header record of 0xFF bytes,
//                 then the network records of the layout of that version);
//                 size 0 leaves the table unread (empty)
//
// To produce one, write those pieces in that order, all integers
// little-endian; EcrireBase() gives the items after the name block as this
// program writes them. To read one, OuvrirBase(): the open base is closed,
// the preferences block sets the version and the layouts and creates every
// table, then each item fills its table.
//
// Tables that have no unit of their own yet are kept by stand-ins that load
// the records as bytes and write them back unchanged.
//
// Main thread only; one base for the process (BaseModele()).
#pragma once

#include "model/TableModele.h"
#include "runtime/Version.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Table numbers by slot, filled by the declarations.
extern std::array<int32_t, NombreTablesModele> NumerosTables;
// The highest number known per table (own number fields, not identifiers),
// carried by the preferences block. Indexes: 7 ".ELE", 11 ".MAT", 15 ".SIT",
// 16 ".TSI", 17 ".RES", 18 ".PRT", 24 ".MCR", 38 ".PSI".
extern std::array<uint32_t, NombreTablesModele> DerniersIdentifiants;

struct TEnregistrementTable {
    const char* Nom;
    int32_t Slot;
    std::vector<TDispositionReseau> Dispositions; // oldest first (no conversion)
    int32_t TailleLocale;
    int32_t NombreIndex;
};

// The 42 tables in slot order.
const std::vector<TEnregistrementTable>& RegistreTables();

// The program's own version (the version written into the blocks it
// writes): the application's version procedure, else 6.0.7.2.
TypeVersion VersionProgrammeModele();

// Base states (bits of the state byte).
inline constexpr uint8_t EtatChargement = 0;      // state 0: loading
inline constexpr uint8_t EtatFichiersOptionnels = 4;
inline constexpr uint8_t EtatSansDefauts = 5;
inline constexpr uint8_t EtatFluxServeur = 7;

class TBaseModele {
public:
    TBaseModele();
    ~TBaseModele();
    TBaseModele(const TBaseModele&) = delete;
    TBaseModele& operator=(const TBaseModele&) = delete;

    const TypeVersion& Version() const { return version_; }
    // Sets the version; the tables are redeclared when it differs on any
    // part.
    void ChangerVersion(const TypeVersion& version);
    void ForcerRedeclarationTables();
    // Declares the 42 tables in slot order for the current version.
    void DeclarerTables();

    // Frees, then creates every table (empty).
    void CreerTables();
    void LibererTables();
    int NombreCreationsTables() const { return creations_; }

    const std::string& NomFichier() const { return nom_; }
    void Renommer(const std::string& nom) { nom_ = nom; }

    bool AEtat(uint8_t etat) const { return (etats_ >> etat) & 1; }
    void AjouterEtat(uint8_t etat) { etats_ = static_cast<uint8_t>(etats_ | (1u << etat)); }
    void RetirerEtat(uint8_t etat) { etats_ = static_cast<uint8_t>(etats_ & ~(1u << etat)); }

    bool BaseLue = false;

    TTableReseau* Table(int32_t slot) const { return TableDuSlot(slot); }

    // Reads a whole-base stream into this base (see above). False with
    // `erreur` on a stream that cannot be read; tables read before the
    // error keep their records.
    bool LireBase(std::span<const uint8_t> flux, std::string& erreur);
    // Closes the open base, reads the stream and marks the base read on
    // success.
    bool OuvrirBase(std::span<const uint8_t> flux, std::string& erreur);
    void FermerBase();
    // The items after the name block: the control item and the 42 items.
    std::vector<uint8_t> EcrireBase();

private:
    TypeVersion version_;
    std::string nom_;
    uint8_t etats_ = 0;
    int creations_ = 0;
    std::vector<std::unique_ptr<TTableReseau>> substituts_;
};

TBaseModele& BaseModele();
