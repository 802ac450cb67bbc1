/*
 * Defines the civility table: its record size, indexes and network row, and how civilities are
 * selected and created. Definir hands SelectionCivilite and CreerCivilitesParDefaut to the table
 * frame, and CreerCivilite supplies both the request bytes and the lambda that fills the local
 * work record.
 */
#include "model/tables/SupCivilite.h"

#include "localisation/Traduction.h"
#include "runtime/Comparai.h"

#include <cstddef>

namespace {

bool SelectionCivilite(TTableModele& table, int32_t identifiant)
{
    if (identifiant <= 0 || !table.Existe())
        return false;
    // Identifier 3 goes straight to record 3, while 6 is looked up on the identifier index.
    if (identifiant > 5)
        return table.SelectionnerSurIndex(identifiant);
    const uint32_t avant = table.NumeroCourant();
    if (table.AllerA(static_cast<uint32_t>(identifiant)))
        return true;
    // The failed move may have changed the position, so the record that was current before is made
    // current again.
    table.AllerA(avant);
    return false;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".CIV";
    d.Slot = SlotCivilite;
    d.TailleLocale = sizeof(TypeCivilite);
    d.Index = {
        {{{offsetof(TypeCivilite, Titre), sizeof(TypeChaineCourte<5>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypeCivilite, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauCivilite, nullptr, nullptr, {ChampTexte(0, 5, offsetof(TypeCivilite, Titre))}}};
    d.SelectionParIdentifiant = SelectionCivilite;
    d.CreationsParDefaut = CreerCivilitesParDefaut;
    return d;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(Civilite, TypeCivilite, Definir)

void InitialiserCivilite()
{
    TableCivilite().Initialiser();
}

bool CreerCivilite(const std::string& titre)
{
    uint8_t requete[TailleReseauCivilite];
    EcrireChaineCourte(titre, requete, 5);
    return TableCivilite().Creer(CM_CREER_CIVILITE, requete,
                                 [&](void* travail) { static_cast<TypeCivilite*>(travail)->Titre.Affecter(titre); });
}

void CreerCivilitesParDefaut()
{
    TTableModele& t = TableCivilite();
    t.CreerParDefaut(CM_CREER_CIVILITES_PAR_DEFAUT, [] {
        static_cast<void>(CreerCivilite(""));
        for (const char* cle : {"SupCivilite/DefautM", "SupCivilite/DefautMlle", "SupCivilite/DefautMme"})
            static_cast<void>(CreerCivilite(TexteCle(cle)));
    });
    // Position 0 means no current record; without this the last default title created could stay
    // selected.
    if (t.Existe())
        t.AllerA(0);
}

std::string LibelleCivilite(uint32_t numero)
{
    return TableCivilite().TexteDe(numero, offsetof(TypeCivilite, Titre), 5);
}
