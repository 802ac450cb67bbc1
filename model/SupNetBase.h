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
//                 which declares the 42 tables with the layouts of that
//                 version and creates them, so it comes first
//   42 items      int32 size, then the image of the table of slot 0, 1, ...
//                 41 (model/frame/TableModele.h: a header record of 0xFF bytes,
//                 then the network records of the layout of that version);
//                 size 0 leaves the table unread (empty)
//
// Producing one: write those pieces in that order, all integers
// little-endian (EcrireFlux gives what this program writes). Reading one:
// OuvrirBase (or TNetBase::ChargerFluxServeur on a base that is closed).
//
// TSupNetBase is the network base of the data client (dataclient/NetBase.h):
// the application creates it as its base 0, so pushed modification orders
// reach its tables (AppliquerOrdreModif). The tables come from the registry
// (model/RegistreTables.h): a built unit, or a stand-in that holds each
// record's network bytes as they came and writes them back unchanged.
//
// Main thread only.
#pragma once

#include "dataclient/NetBase.h"
#include "model/EtatBase.h"
#include "model/RegistreTables.h"
#include "model/frame/TableModele.h"
#include "runtime/Version.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The program's own version (written into the blocks it writes): the
// application's version procedure, else 6.0.7.2.
TypeVersion VersionProgrammeModele();

// The control object of the timetable base: its image is the preferences
// block. Reading it sets the version (so the tables' layouts) and, unless
// the base is already read, creates every table.
class TSupNetControleBase : public TNetControleBase {
public:
    explicit TSupNetControleBase(TNetBase* base) : TNetControleBase(base) {}
    TErreurPossedee LireImage(Stream& image) override;
    TErreurPossedee EcrireImage(MemoryStream& image) override;
};

class TSupNetBase : public TNetBase {
public:
    // The timetable base is made with option byte 0: its tables number
    // nothing themselves and the base does not make everything visible
    // (bit value 1), so subjects, students and resources get their
    // visibility entries. Tests give another byte.
    explicit TSupNetBase(uint8_t masqueOptions = 0);
    ~TSupNetBase() override;

    // The 42 tables in slot order, with the layouts of `version`.
    void DeclarerTables(const TypeVersion& version) override;
    TypeVersion EnteteFichier() override { return VersionProgrammeModele(); }
    // Redeclares every table with the current version.
    void ForcerRedeclarationTables();

    // Frees, then creates every table (empty).
    void CreerTables();
    void LibererTables();
    int NombreCreationsTables() const { return creations_; }
    // Save / restore the current record of every table (each on its own
    // stack), in the same order.
    void EmpilerTables();
    void DepilerTables();

    // The base's file name without folder.
    std::string NomCourt() const;

    // The base is read (set by OuvrirBase, cleared by FermerBase).
    bool BaseLue = false;

    // The table unit (or stand-in) of a slot.
    TTableModele* Unite(int32_t slot) const;

    // Closing frees every table, clears BaseLue and shows every family again.
    // Opening closes the open base, reads the stream and marks the base read on
    // success. False with `erreur` on a stream that cannot be read (tables
    // read before the error keep their records).
    bool OuvrirBase(std::span<const uint8_t> flux, std::string& erreur);
    void FermerBase();
    // The whole stream as this program writes it (name block included).
    std::vector<uint8_t> EcrireFlux();

    // The user-parameter stream of the connected user
    // (model/preferences/SupParametreUtilisateur.h): the reset, the reading and the
    // writing, on the formatter's stream. Nothing is raised.
    TErreurPossedee ParametresUtilisateurParDefaut() override;
    TErreurPossedee LireParametresUtilisateur(IFormatter& formatter) override;
    TErreurPossedee EcrireParametresUtilisateur(IFormatter& formatter) override;

private:
    int creations_ = 0;
    std::vector<std::unique_ptr<TTableModele>> substituts_;
};

// The timetable base in use (the last TSupNetBase created and not yet
// destroyed), or nullptr.
TSupNetBase* BaseModele();

// The application's network base 0 (override TApplicationNetlib::CreerBase
// with it): a TSupNetBase followed by the globals module when it exists.
std::unique_ptr<TNetBase> CreerSupNetBase();
