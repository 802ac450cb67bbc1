// The wrappers of a table unit, made from its definition.
//
// Every unit offers the same operations under names made of the operation's
// word and the table's name (for places, T = Lieu: CreerTableLieu,
// EmpilerLieu, SelectionnerLieu, LieuCourant ...). They are written once
// here: the header of a unit declares them with
//
//   QZ_UNITE_TABLE(Lieu, TypeLieu)            TableLieu, DefinitionLieu,
//                                             CreerTableLieu, LibererTableLieu,
//                                             EmpilerLieu, DepilerLieu,
//                                             SelectionnerLieu, LieuCourant,
//                                             IdentifiantLieu
//   QZ_UNITE_TABLE_NOMMEE(Lieu, TypeLieu)     the same, and NomLieuCourant,
//                                             NomLieu (the definition's
//                                             ChampNom)
//
// and its source file defines them from a function that returns the
// unit's TDefinitionTable:
//
//   QZ_DEFINIR_UNITE_TABLE(Lieu, TypeLieu, Definir)
//   QZ_DEFINIR_NOMS_UNITE_TABLE(Lieu)
//
// The table is one per process (built on first use). Its definition is
// checked when it is built: the record type has the declared local size and
// every layout's field rows fit both records (std::logic_error otherwise,
// a fault of the unit's code). The unit adds its table's own operations
// (creations, modifications, walks) with the helpers of TTableModele.
#pragma once

#include "model/frame/TableModele.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The definition, once checked against the record type R.
template <class R>
TDefinitionTable DefinitionControlee(TDefinitionTable d)
{
    if (d.TailleLocale != static_cast<int32_t>(sizeof(R)))
        throw std::logic_error(d.Nom + ": the record is not of the declared size");
    for (const TDispositionReseau& x : d.Dispositions) {
        const std::string e = ControlerChamps(x.Champs, x.Taille, d.TailleLocale);
        if (!e.empty())
            throw std::logic_error(d.Nom + ": layout of " + std::to_string(x.Taille) + " bytes: " + e);
    }
    if (d.ChampNom >= 0 && (d.CapaciteNom < 1 || d.ChampNom + d.CapaciteNom + 1 > d.TailleLocale))
        throw std::logic_error(d.Nom + ": name field beyond the record");
    return d;
}

// The work record of a unit's table, as its record type.
template <class R>
R& EnregistrementCourant(TTableModele& table)
{
    return *static_cast<R*>(table.Travail());
}

#define QZ_UNITE_TABLE(T, R)                                                                                           \
    TTableModele& Table##T();                                                                                          \
    const TDefinitionTable& Definition##T();                                                                           \
    void CreerTable##T();                                                                                              \
    void LibererTable##T();                                                                                            \
    void Empiler##T();                                                                                                 \
    void Depiler##T();                                                                                                 \
    /* Makes current the record of that identifier (else the current record stays). */                                \
    bool Selectionner##T(int32_t identifiant);                                                                         \
    /* The work record (the copy of the current record). */                                                           \
    R& T##Courant();                                                                                                   \
    /* Identifier of a record number, 0 when not a live record. */                                                    \
    int32_t Identifiant##T(uint32_t numero);

#define QZ_UNITE_TABLE_NOMMEE(T, R)                                                                                    \
    QZ_UNITE_TABLE(T, R)                                                                                               \
    std::string Nom##T##Courant();                                                                                     \
    /* Name of a record number, empty when not a live record. */                                                      \
    std::string Nom##T(uint32_t numero);

#define QZ_DEFINIR_UNITE_TABLE(T, R, definir)                                                                          \
    const TDefinitionTable& Definition##T()                                                                            \
    {                                                                                                                  \
        static const TDefinitionTable d = DefinitionControlee<R>(definir());                                           \
        return d;                                                                                                      \
    }                                                                                                                  \
    TTableModele& Table##T()                                                                                           \
    {                                                                                                                  \
        static TTableModele t(Definition##T());                                                                        \
        return t;                                                                                                      \
    }                                                                                                                  \
    void CreerTable##T() { Table##T().CreerTable(); }                                                                  \
    void LibererTable##T() { Table##T().LibererTable(); }                                                              \
    void Empiler##T() { Table##T().Empiler(); }                                                                        \
    void Depiler##T() { Table##T().Depiler(); }                                                                        \
    bool Selectionner##T(int32_t identifiant) { return Table##T().Selectionner(identifiant); }                         \
    R& T##Courant() { return EnregistrementCourant<R>(Table##T()); }                                                   \
    int32_t Identifiant##T(uint32_t numero) { return Table##T().IdentifiantDe(numero); }

#define QZ_DEFINIR_NOMS_UNITE_TABLE(T)                                                                                 \
    std::string Nom##T##Courant() { return Table##T().NomCourant(); }                                                  \
    std::string Nom##T(uint32_t numero) { return Table##T().NomDe(numero); }
