/*
 * Stores the memos of courses and gives each one its number. Definir describes the table and
 * installs the hooks that pass the numbers of incoming memos to Relever, which holds the highest
 * one in the base's shared last numbers. CreerMemo takes the next number from there in its local
 * action. Changes and deletions act on the current memo, so one must be selected first.
 */
#include "model/tables/SupMemoCours.h"

#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"

#include <algorithm>
#include <cstddef>

namespace {
namespace memocours {

constexpr int32_t Numero = offsetof(TypeMemo, NumeroMemo);
constexpr int32_t Texte = offsetof(TypeMemo, TexteMemo);

// The identifier travels beside the record: its place is written 0.
const std::vector<TChampReseau> Champs = {
    ChampZero(0, 4),
    ChampCardinal(4, 4, Numero),
    ChampTexte(8, 255, Texte),
};

void Relever(uint32_t numero)
{
    uint32_t& dernier = DerniersIdentifiants[IndiceDernierMemo];
    // The last number never goes down here: with 9 stored, reading memo 4 leaves 9.
    dernier = std::max(dernier, numero);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".MCR";
    d.Slot = SlotMemo;
    d.TailleLocale = sizeof(TypeMemo);
    d.Index = {
        {{{Numero, 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeMemo, IdentifiantMemo), 4, ComparerEntiers32}}, false},
        {{{Texte, sizeof(TypeChaineCourte<255>), ComparerChainesCourtes}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauMemo, nullptr, nullptr, Champs}};
    d.PileUnite = true;
    // Every memo read raises the last number: those of the base (after
    // each record read) and those the server pushes (after the order is
    // applied, which the after-read step does not follow).
    d.ApresLecture = [](const uint8_t*, void* local) { Relever(static_cast<TypeMemo*>(local)->NumeroMemo); };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        // A deletion (genre 2) brings no new number, so it is left out.
        if (genre != 2)
            Relever(static_cast<TypeMemo*>(local)->NumeroMemo);
    };
    d.CreationsParDefaut = ValeursParDefautMemos;
    d.SelectionParNumero = [](int32_t numero) { return SelectionnerMemo(static_cast<uint32_t>(numero)); };
    return d;
}

std::vector<uint8_t> ImageTexte(const std::string& texte)
{
    // The image is 256 bytes, a length byte and 255 characters, whatever the length of the text;
    // the rest stays zero.
    std::vector<uint8_t> d(256, 0);
    EcrireChaineCourte(texte, d.data(), 255);
    return d;
}

} // namespace memocours
} // namespace

QZ_DEFINIR_UNITE_TABLE(Memos, TypeMemo, memocours::Definir)

bool SelectionnerMemo(uint32_t numero)
{
    TTableModele& t = TableMemos();
    if (!t.Existe())
        return false;
    // The number searched is written over that of the current memo in the work record, so the
    // position is noted first and restored after a miss.
    const uint32_t avant = t.NumeroCourant();
    MemosCourant().NumeroMemo = numero;
    XiChercher(t.Handle(), 1);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

bool SelectionnerMemoParIdentifiant(int32_t identifiant)
{
    return SelectionnerMemos(identifiant);
}

void InitialiserMemo()
{
    TableMemos().Initialiser();
}

uint32_t DernierNumeroMemo()
{
    return DerniersIdentifiants[IndiceDernierMemo];
}

void ValeursParDefautMemos()
{
    TableMemos().CreerParDefaut(CM_CREER_MEMOS_PAR_DEFAUT, [] {});
}

bool CreerMemo(const std::string& texte)
{
    TTableModele& t = TableMemos();
    if (!t.Existe())
        return false;
    TChangementModele c = Requete(CM_CREER_MEMO, 0, memocours::ImageTexte(texte));
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] {
        // Worked out in the local action only, and recorded only on success. With a last number of
        // 9 the memo takes 10; if the insertion fails, 9 stays and the next attempt takes 10
        // again.
        const uint32_t numero = DernierNumeroMemo() + 1;
        const bool ok = t.Creer(CM_CREER_MEMO, {}, [&](void*) {
            TypeMemo& m = MemosCourant();
            m.NumeroMemo = numero;
            m.TexteMemo.Affecter(texte);
        });
        if (ok)
            memocours::Relever(numero);
        return ok;
    });
}

bool ModifierMemo(const std::string& texte)
{
    // The text is given twice: as an image for the request, and to the action that writes it into
    // the work record.
    return TableMemos().Modifier(CM_MODIFIER_MEMO, memocours::ImageTexte(texte), [&](void*) {
        MemosCourant().TexteMemo.Affecter(texte);
        return true;
    });
}

bool SupprimerMemo()
{
    TTableModele& t = TableMemos();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The request names the memo by its number.
    TChangementModele c = Requete(CM_SUPPRIMER_MEMO, static_cast<int32_t>(MemosCourant().NumeroMemo));
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] { return t.SupprimerCourant(CM_SUPPRIMER_MEMO); });
}

bool SupprimerMemoParNumeroArticle(uint32_t numero)
{
    // SupprimerMemo works on the current memo, so TraiterNumero is given the record to run it on.
    // `numero` is a record number here, not the memo number that SelectionnerMemo expects.
    return TableMemos().TraiterNumero(numero, SupprimerMemo);
}

std::string TexteMemo(uint32_t numero)
{
    // Passes the offset of the text in the record and its capacity, without the length byte.
    return TableMemos().TexteDe(numero, memocours::Texte, 255);
}
