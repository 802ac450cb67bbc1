/*
 * Holds one visibility flag per subject number and decides from it whether the current subject may
 * be displayed. Flags come from the stream or are computed from the subject's owner when no entry
 * exists, and the table is written back in the order of its single index. The functions that
 * compute, read or delete a flag act on the current subject, so the caller selects it first; the
 * table must have been created, otherwise they find nothing to work on.
 */
#include "model/SupVisibiliteMatiere.h"

#include "model/ServicesModele.h"
#include "model/SupMatiere.h"
#include "model/SupParametresUtilisateur.h"
#include "model/SupPreferenceVisibilite.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"
#include "runtime/TracerModule.h"

#include <cstddef>
#include <vector>

namespace {

TypeHandleXi gTable = nullptr;

TypeVisibiliteMatiere& Travail() { return *static_cast<TypeVisibiliteMatiere*>(XiTravail(gTable)); }

// Makes current the entry of subject number `numero`; the position is not
// kept.
bool Chercher(uint32_t numero)
{
    Travail() = TypeVisibiliteMatiere{};
    Travail().Numero = numero;
    XiChercher(gTable, 1);
    return XiStatut() == 1;
}

bool Inserer(uint32_t numero, uint8_t visible)
{
    Travail() = TypeVisibiliteMatiere{};
    Travail().Numero = numero;
    Travail().Visible = visible ? 1 : 0;
    // Index 1 is unique, so a second entry for the same subject is refused and the first one
    // stays.
    return XiInserer(gTable);
}

// The number of the current subject; false when there is none.
bool NumeroMatiereCourante(uint32_t& numero)
{
    TTableModele& m = TableMatiere();
    if (!m.Existe() || m.NumeroCourant() == 0)
        return false;
    numero = MatiereCourant().Numero;
    return true;
}

// True when a subject has that number; the subject position is kept.
bool MatiereExiste(uint32_t numero)
{
    TTableModele& m = TableMatiere();
    if (!m.Existe())
        return false;
    m.Empiler();
    // The search moves the subject position, hence the save before it and the restore after it.
    const bool existe = SelectionnerMatiereParNumero(numero);
    m.Depiler();
    return existe;
}

} // namespace

void InitialiserSupVisibiliteMatiere()
{
    TracerModule("Initialisation du module SupVisibiliteMatiere.");
    CreerTableVisibilitesMatieres();
}

void FinaliserSupVisibiliteMatiere()
{
    TracerModule("Finalisation du module SupVisibiliteMatiere.");
    LibererTableVisibilitesMatieres();
}

void CreerTableVisibilitesMatieres()
{
    LibererTableVisibilitesMatieres();
    XiCreer(gTable, 0, sizeof(TypeVisibiliteMatiere), 1);
    XiDefinirIndex(gTable, 1, 1, true);
    XiDefinirSegmentDecalage(gTable, 1, 1, offsetof(TypeVisibiliteMatiere, Numero), 4, ComparerBlocs);
}

void LibererTableVisibilitesMatieres()
{
    if (gTable)
        XiLiberer(gTable);
    // Resetting the handle lets this be called again without a table, as
    // CreerTableVisibilitesMatieres does on first use.
    gTable = nullptr;
}

TypeHandleXi TableVisibilitesMatieres() { return gTable; }

bool CalculerVisibiliteMatiere()
{
    // When everything is visible no entry is stored at all, yet the answer is true.
    if (ToutEstVisible())
        return true;
    uint32_t numero = 0;
    if (!gTable || !NumeroMatiereCourante(numero))
        return false;
    const std::string proprietaire(MatiereCourant().Proprietaire.Texte());
    XiEmpiler(gTable);
    if (Chercher(numero)) {
        XiDepiler(gTable);
        return false;
    }
    // The position is restored on both paths, whether or not the subject already has an entry.
    XiDepiler(gTable);
    if (!Inserer(numero, VisibiliteProprietaire(proprietaire)))
        return false;
    // Reached only when an entry was really added, so recomputing a complete table does not mark
    // the session as modified.
    ServicesModele().SignalerModificationSession();
    return true;
}

void CalculerVisibilitesMatieres()
{
    TTableModele& m = TableMatiere();
    if (!m.Existe())
        return;
    m.Parcourir(7, 0, nullptr, [] { // every subject, in number order
        CalculerVisibiliteMatiere();
        return false;
    });
}

void SupprimerVisibiliteMatiere()
{
    uint32_t numero = 0;
    // Chercher leaves the entry found current, and that is the one XiSupprimer removes. The
    // subject must still be current at this point, since its number is the key; without an entry
    // nothing is signalled.
    if (!gTable || !NumeroMatiereCourante(numero) || !Chercher(numero))
        return;
    XiSupprimer(gTable);
    ServicesModele().SignalerModificationSession();
}

uint8_t VisibiliteMatiereCourante()
{
    uint32_t numero = 0;
    if (!gTable || !NumeroMatiereCourante(numero))
        return 0;
    XiEmpiler(gTable);
    const uint8_t visible = Chercher(numero) ? Travail().Visible : 0;
    XiDepiler(gTable);
    return visible;
}

// With filtering off every subject passes without a lookup. With filtering on, a subject that has
// no entry is hidden, because its visibility reads as 0.
bool MatiereAffichable() { return !ParametresUtilisateur().FiltrageVisibilite || VisibiliteMatiereCourante() != 0; }

bool LireVisibilitesMatieres(Stream& flux, int32_t nombre, const TypeVersion& version)
{
    // Versions earlier than this one give false, and LirePartieVisibilite then reads a part
    // without a header. The threshold differs from the one used for students.
    const bool entete = !VersionAnterieureA(version, 3, 1, 14, 0, 4);
    return LirePartieVisibilite(flux, nombre, entete, sizeof(TypeVisibiliteMatiere), [](const uint8_t* r) {
        const uint32_t numero = LireU32(r);
        if (gTable && MatiereExiste(numero))
            Inserer(numero, r[4]);
    });
}

bool EcrireVisibilitesMatieres(Stream& flux)
{
    std::vector<uint8_t> images;
    if (gTable) {
        XiEmpiler(gTable);
        // The walk moves the current entry, which is why it is enclosed between XiEmpiler and
        // XiDepiler.
        for (bool ok = XiPremier(gTable, 1); ok && XiStatut() > 0; ok = XiSuivant(gTable, 1)) {
            uint8_t r[8] = {};
            PoserPetitBoutiste<uint32_t>(r, Travail().Numero);
            // Byte 4 is where LireVisibilitesMatieres looks for the flag, so both sides must
            // change together.
            r[4] = Travail().Visible;
            images.insert(images.end(), r, r + 8);
        }
        XiDepiler(gTable);
    }
    // Also reached without a table, in which case an empty list is written and the part is still
    // present in the stream.
    return EcrirePartieVisibilite(flux, sizeof(TypeVisibiliteMatiere), images);
}
