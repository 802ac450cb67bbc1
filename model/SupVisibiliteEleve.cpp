/*
 * Keeps a table of visibility flags keyed by student number, and reads and writes it as one part
 * of a stream. A flag is computed from the student's owner only when the student has no entry yet,
 * so entries read from the stream take precedence over later computation.
 * CreerTableVisibilitesEleves must run first: without the table, lookups answer 0 and writing
 * produces a part with no entries.
 */
#include "model/SupVisibiliteEleve.h"

#include "model/ServicesModele.h"
#include "model/SupEleve.h"
#include "model/SupPreferenceVisibilite.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"
#include "runtime/TracerModule.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

TypeHandleXi gTable = nullptr;

TypeVisibiliteEleve& Travail() { return *static_cast<TypeVisibiliteEleve*>(XiTravail(gTable)); }

// Makes current the entry of student number `numero`; the position is not
// kept.
bool Chercher(uint32_t numero)
{
    // The work record is both the key and the place where the entry found arrives, so Visible may
    // be read from it only after a true result.
    Travail() = TypeVisibiliteEleve{};
    Travail().Numero = numero;
    XiChercher(gTable, 1);
    return XiStatut() == 1;
}

bool Inserer(uint32_t numero, uint8_t visible)
{
    Travail() = TypeVisibiliteEleve{};
    Travail().Numero = numero;
    // Stream bytes pass through here too: any non-zero value is stored as 1.
    Travail().Visible = visible ? 1 : 0;
    return XiInserer(gTable);
}

// The number of the current student; false when there is none.
bool NumeroEleveCourant(uint32_t& numero)
{
    TTableModele& e = TableEleve();
    if (!e.Existe() || e.NumeroCourant() == 0)
        return false;
    // Entries use the student's own Numero field; NumeroCourant, the record number, only tells
    // whether a student is current.
    numero = EleveCourant().Numero;
    return true;
}

// True when a student has that number; the student position is kept.
bool EleveDeNumeroExiste(uint32_t numero)
{
    TTableModele& e = TableEleve();
    if (!e.Existe())
        return false;
    e.Empiler();
    const bool existe = SelectionnerEleveParNumero(numero);
    e.Depiler();
    return existe;
}

} // namespace

void InitialiserSupVisibiliteEleve()
{
    TracerModule("Initialisation du module SupVisibiliteEleve.");
    CreerTableVisibilitesEleves();
}

void FinaliserSupVisibiliteEleve()
{
    TracerModule("Finalisation du module SupVisibiliteEleve.");
    LibererTableVisibilitesEleves();
}

void CreerTableVisibilitesEleves()
{
    // Releases an earlier table first, so calling this again starts from an empty one.
    LibererTableVisibilitesEleves();
    XiCreer(gTable, 0, sizeof(TypeVisibiliteEleve), 1);
    XiDefinirIndex(gTable, 1, 1, true);
    XiDefinirSegmentDecalage(gTable, 1, 1, offsetof(TypeVisibiliteEleve, Numero), 4, ComparerBlocs);
}

void LibererTableVisibilitesEleves()
{
    if (gTable)
        XiLiberer(gTable);
    gTable = nullptr;
}

TypeHandleXi TableVisibilitesEleves() { return gTable; }

bool CalculerVisibiliteEleve()
{
    if (ToutEstVisible())
        return true;
    uint32_t numero = 0;
    if (!gTable || !NumeroEleveCourant(numero))
        return false;
    const std::string proprietaire(EleveCourant().Proprietaire.Texte());
    XiEmpiler(gTable);
    // False here means that nothing was added: an existing flag is never recomputed.
    if (Chercher(numero)) {
        XiDepiler(gTable);
        return false;
    }
    XiDepiler(gTable);
    if (!Inserer(numero, VisibiliteProprietaire(proprietaire)))
        return false;
    ServicesModele().SignalerModificationSession();
    return true;
}

void CalculerVisibilitesEleves()
{
    TTableModele& e = TableEleve();
    if (!e.Existe())
        return;
    e.Parcourir(5, 0, nullptr, [] { // every student, in number order
        CalculerVisibiliteEleve();
        // False lets the walk continue to the next student.
        return false;
    });
}

uint8_t VisibiliteEleveCourant()
{
    uint32_t numero = 0;
    if (!gTable || !NumeroEleveCourant(numero))
        return 0;
    XiEmpiler(gTable);
    // Copied before XiDepiler moves the position back. A student without an entry counts as not
    // visible.
    const uint8_t visible = Chercher(numero) ? Travail().Visible : 0;
    XiDepiler(gTable);
    return visible;
}

bool LireVisibilitesEleves(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    const bool entete = !VersionAnterieureA(version, 3, 1, 99, 0, 4);
    return LirePartieVisibilite(flux, nombre, entete, sizeof(TypeVisibiliteEleve), [](const uint8_t* r) {
        const uint32_t numero = LireU32(r);
        // Entries of unknown students are dropped, so the students must be loaded before this
        // part.
        if (gTable && EleveDeNumeroExiste(numero))
            Inserer(numero, r[4]);
    });
}

bool EcrireVisibilitesEleves(Stream& flux)
{
    std::vector<uint8_t> images;
    if (gTable) {
        XiEmpiler(gTable);
        for (bool ok = XiPremier(gTable, 1); ok && XiStatut() > 0; ok = XiSuivant(gTable, 1)) {
            // Number in bytes 0 to 3, low byte first, flag in byte 4, the rest zero: visible
            // student 258 gives 2, 1, 0, 0, 1, 0, 0, 0.
            uint8_t r[8] = {};
            PoserPetitBoutiste<uint32_t>(r, Travail().Numero);
            r[4] = Travail().Visible;
            images.insert(images.end(), r, r + 8);
        }
        XiDepiler(gTable);
    }
    return EcrirePartieVisibilite(flux, sizeof(TypeVisibiliteEleve), images);
}
