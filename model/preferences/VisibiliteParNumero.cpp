/*
 * Keeps one visibility byte per record number, so the owner's preferences are looked up once and
 * the answer is then read back from a local table. Searches and insertions go through the table's
 * single work record: fields are written there before the Xi call, and a found entry is read from
 * there after it. The number comes from the source table's current record, except when a stream is
 * loaded. Creer must run first, since without a table nothing is looked up or stored.
 */
#include "model/preferences/VisibiliteParNumero.h"

#include "model/frame/ServicesModele.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/frame/UniteTable.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"

#include <cstddef>
#include <vector>

TypeVisibiliteParNumero& TVisibiliteParNumero::travail()
{
    return *static_cast<TypeVisibiliteParNumero*>(XiTravail(table_));
}

// Makes current the entry of number `numero`; the position is not kept.
bool TVisibiliteParNumero::chercher(uint32_t numero)
{
    // The whole work record is cleared first, so no byte of a previous entry stays beside the key.
    travail() = TypeVisibiliteParNumero{};
    travail().Numero = numero;
    XiChercher(table_, 1);
    return XiStatut() == 1;
}

bool TVisibiliteParNumero::inserer(uint32_t numero, uint8_t visible)
{
    travail() = TypeVisibiliteParNumero{};
    travail().Numero = numero;
    // Any non-zero byte is stored as 1, including one read from a stream by Lire.
    travail().Visible = visible ? 1 : 0;
    return XiInserer(table_);
}

// The number of the current record; false when there is none.
bool TVisibiliteParNumero::numeroCourant(uint32_t& numero)
{
    TTableModele& t = source_.Table();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    numero = source_.Numero();
    return true;
}

// True when a record has that number; the table's position is kept.
bool TVisibiliteParNumero::numeroExiste(uint32_t numero)
{
    TTableModele& t = source_.Table();
    if (!t.Existe())
        return false;
    t.Empiler();
    const bool existe = source_.SelectionnerParNumero(numero);
    t.Depiler();
    return existe;
}

void TVisibiliteParNumero::Creer()
{
    Liberer();
    XiCreer(table_, 0, sizeof(TypeVisibiliteParNumero), 1);
    XiDefinirIndex(table_, 1, 1, true);
    XiDefinirSegmentDecalage(table_, 1, 1, offsetof(TypeVisibiliteParNumero, Numero), 4, ComparerBlocs);
}

void TVisibiliteParNumero::Liberer()
{
    if (table_)
        XiLiberer(table_);
    table_ = nullptr;
}

bool TVisibiliteParNumero::Calculer()
{
    if (ToutEstVisible())
        return true;
    uint32_t numero = 0;
    if (!table_ || !numeroCourant(numero))
        return false;
    const std::string proprietaire = source_.Proprietaire();
    XiEmpiler(table_);
    if (chercher(numero)) {
        XiDepiler(table_);
        return false;
    }
    // The position is put back before the insertion, which fills the work record again because the
    // search has overwritten it.
    XiDepiler(table_);
    if (!inserer(numero, VisibiliteProprietaire(proprietaire)))
        return false;
    ServicesModele().SignalerModificationSession();
    return true;
}

void TVisibiliteParNumero::CalculerTout()
{
    TTableModele& t = source_.Table();
    if (!t.Existe())
        return;
    t.Parcourir(source_.IndexNumero, 0, nullptr, [this] {
        Calculer();
        // False lets the walk go on to the next record, whatever Calculer answered.
        return false;
    });
}

void TVisibiliteParNumero::SupprimerCourante()
{
    uint32_t numero = 0;
    // The search comes last because it makes the entry current, and that entry is the one
    // XiSupprimer deletes.
    if (!table_ || !numeroCourant(numero) || !chercher(numero))
        return;
    XiSupprimer(table_);
    ServicesModele().SignalerModificationSession();
}

uint8_t TVisibiliteParNumero::Courante()
{
    uint32_t numero = 0;
    if (!table_ || !numeroCourant(numero))
        return 0;
    XiEmpiler(table_);
    // The byte is copied while the found entry is still current, before the earlier position comes
    // back.
    const uint8_t visible = chercher(numero) ? travail().Visible : 0;
    XiDepiler(table_);
    return visible;
}

bool TVisibiliteParNumero::Lire(Stream& flux, int32_t nombre, bool avecEntete)
{
    return LirePartieVisibilite(flux, nombre, avecEntete, sizeof(TypeVisibiliteParNumero), [this](const uint8_t* r) {
        const uint32_t numero = LireU32(r);
        if (table_ && numeroExiste(numero))
            inserer(numero, r[4]);
    });
}

bool TVisibiliteParNumero::Ecrire(Stream& flux)
{
    std::vector<uint8_t> images;
    if (table_) {
        XiEmpiler(table_);
        for (bool ok = XiPremier(table_, 1); ok && XiStatut() > 0; ok = XiSuivant(table_, 1)) {
            // Starting from zeros keeps bytes 5 to 7 at zero: number 258, visible, is written as
            // 2, 1, 0, 0, 1, 0, 0, 0.
            uint8_t r[8] = {};
            PoserPetitBoutiste<uint32_t>(r, travail().Numero);
            r[4] = travail().Visible;
            images.insert(images.end(), r, r + 8);
        }
        XiDepiler(table_);
    }
    return EcrirePartieVisibilite(flux, sizeof(TypeVisibiliteParNumero), images);
}
