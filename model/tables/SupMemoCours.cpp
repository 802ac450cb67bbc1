#include "model/tables/SupMemoCours.h"

#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int32_t NumeroMemoCours = offsetof(TypeMemo, NumeroMemo);
constexpr int32_t DecalageTexteMemoCours = offsetof(TypeMemo, TexteMemo);

// The identifier travels beside the record: its place is written 0.
const std::vector<TChampReseau> ChampsMemoCours = {
    ChampZero(0, 4),
    ChampCardinal(4, 4, NumeroMemoCours),
    ChampTexte(8, 255, DecalageTexteMemoCours),
};

void ReleverMemoCours(uint32_t numero)
{
    uint32_t& dernier = DerniersIdentifiants[IndiceDernierMemo];
    dernier = std::max(dernier, numero);
}

TDefinitionTable DefinirTableMemoCours()
{
    TDefinitionTable d;
    d.Nom = ".MCR";
    d.Slot = SlotMemo;
    d.TailleLocale = sizeof(TypeMemo);
    d.Index = {
        {{{NumeroMemoCours, 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeMemo, IdentifiantMemo), 4, ComparerEntiers32}}, false},
        {{{DecalageTexteMemoCours, sizeof(TypeChaineCourte<255>), ComparerChainesCourtes}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauMemo, nullptr, nullptr, ChampsMemoCours}};
    d.PileUnite = true;
    // Every memo read raises the last number: those of the base (after
    // each record read) and those the server pushes (after the order is
    // applied, which the after-read step does not follow).
    d.ApresLecture = [](const uint8_t*, void* local) { ReleverMemoCours(static_cast<TypeMemo*>(local)->NumeroMemo); };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 2)
            ReleverMemoCours(static_cast<TypeMemo*>(local)->NumeroMemo);
    };
    d.CreationsParDefaut = ValeursParDefautMemos;
    d.SelectionParNumero = [](int32_t numero) { return SelectionnerMemo(static_cast<uint32_t>(numero)); };
    return d;
}

std::vector<uint8_t> ImageTexte(const std::string& texte)
{
    std::vector<uint8_t> d(256, 0);
    EcrireChaineCourte(texte, d.data(), 255);
    return d;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(Memos, TypeMemo, DefinirTableMemoCours)

bool SelectionnerMemo(uint32_t numero)
{
    TTableModele& t = TableMemos();
    if (!t.Existe())
        return false;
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
    TChangementModele c = Requete(CM_CREER_MEMO, 0, ImageTexte(texte));
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] {
        const uint32_t numero = DernierNumeroMemo() + 1;
        const bool ok = t.Creer(CM_CREER_MEMO, {}, [&](void*) {
            TypeMemo& m = MemosCourant();
            m.NumeroMemo = numero;
            m.TexteMemo.Affecter(texte);
        });
        if (ok)
            ReleverMemoCours(numero);
        return ok;
    });
}

bool ModifierMemo(const std::string& texte)
{
    return TableMemos().Modifier(CM_MODIFIER_MEMO, ImageTexte(texte), [&](void*) {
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
    return TableMemos().TraiterNumero(numero, SupprimerMemo);
}

std::string TexteMemo(uint32_t numero)
{
    return TableMemos().TexteDe(numero, DecalageTexteMemoCours, 255);
}
