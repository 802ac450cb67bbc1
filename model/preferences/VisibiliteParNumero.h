// The cached visibility of the records of a model table known by their
// Numero field (students, subjects): one local table of 8-byte entries,
// computed once per record from its owner and the visibility preferences
// (model/preferences/SupPreferenceVisibilite.h) and saved in the user parameters.
// Never sent to the data server.
//
// Entry (8 bytes, also its image in the user-parameter stream): offset 0
// the record's number (its Numero field, not its record number), 4 visible
// (0 or 1), 5-7 zero. One index: the number as a 4-byte block, unique.
//
// Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "runtime/Stream.h"

#include <cstdint>
#include <string>

class TTableModele;

struct TypeVisibiliteParNumero {
    uint32_t Numero;
    uint8_t Visible;
    uint8_t Libre[3];
};
static_assert(sizeof(TypeVisibiliteParNumero) == 8);

class TVisibiliteParNumero {
public:
    // What the cache asks of the table whose records it follows.
    struct Source {
        TTableModele& (*Table)();
        // The Numero field and the owner of the table's current record.
        uint32_t (*Numero)();
        std::string (*Proprietaire)();
        // Makes current the record of that number; false when none.
        bool (*SelectionnerParNumero)(uint32_t numero);
        // The table's index in number order.
        int32_t IndexNumero;
    };

    constexpr explicit TVisibiliteParNumero(const Source& source) : source_(source) {}
    TVisibiliteParNumero(const TVisibiliteParNumero&) = delete;
    TVisibiliteParNumero& operator=(const TVisibiliteParNumero&) = delete;

    // Creates the empty table (a previous one is freed first) / frees it.
    void Creer();
    void Liberer();
    TypeHandleXi Handle() const { return table_; }

    // The entry of the current record. When the base makes everything
    // visible: true, nothing stored. When the record has an entry (or there
    // is no current record): false, nothing changes. Otherwise its entry is
    // created with the visibility of its owner and the session is marked
    // changed: true.
    bool Calculer();
    // The same for every record, in number order; the position is kept.
    void CalculerTout();
    // Deletes the entry of the current record, when it has one.
    void SupprimerCourante();
    // The visible byte of the current record's entry, 0 without entry.
    uint8_t Courante();

    // The part of the user-parameter stream: with `avecEntete`, count and
    // entry size (8) first, else `nombre` entries. An entry is kept when a
    // record has its number (the table's position is kept).
    bool Lire(Stream& flux, int32_t nombre, bool avecEntete);
    bool Ecrire(Stream& flux);

private:
    TypeVisibiliteParNumero& travail();
    bool chercher(uint32_t numero);
    bool inserer(uint32_t numero, uint8_t visible);
    bool numeroCourant(uint32_t& numero);
    bool numeroExiste(uint32_t numero);

    Source source_;
    TypeHandleXi table_ = nullptr;
};
