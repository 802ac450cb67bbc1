/*
 * Declares the admission mode table to the shared table code and wraps its operations in free
 * functions. Definir supplies the layout, the indexes and the default-creation hook, and the macro
 * ties it to the TableModaliteAdmission accessor that the functions go through. No state is kept
 * here: position and work record belong to the table.
 */
#include "model/tables/SupModaliteAdmission.h"

#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace modaliteadmission {

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".MAD";
    d.Slot = SlotModaliteAdmission;
    d.TailleLocale = sizeof(TypeModaliteAdmission);
    // The place in this list is the index number, counted from 1: the identifier is index 1, as
    // IndexIdentifiant states, and the name is index 2, flagged unique.
    d.Index = {
        {{{offsetof(TypeModaliteAdmission, Identifiant), 4, ComparerEntiers32}}, false},
        {{{offsetof(TypeModaliteAdmission, Nom), sizeof(TypeChaineCourte<60>), ComparerChainesCourtes}}, true},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, TailleReseauModaliteAdmission, nullptr, nullptr,
                       {ChampTexte(0, 60, offsetof(TypeModaliteAdmission, Nom))}}};
    d.ChampNom = offsetof(TypeModaliteAdmission, Nom);
    d.CapaciteNom = 60;
    d.CreationsParDefaut = CreerModalitesAdmissionParDefaut;
    return d;
}

} // namespace modaliteadmission
} // namespace

QZ_DEFINIR_UNITE_TABLE(ModaliteAdmission, TypeModaliteAdmission, modaliteadmission::Definir)

void InitialiserModaliteAdmission()
{
    TableModaliteAdmission().Initialiser();
}

bool CreerModaliteAdmission(const std::string& nom)
{
    uint8_t requete[TailleReseauModaliteAdmission];
    EcrireChaineCourte(nom, requete, 60);
    // The request carries the name to the server, while the callback puts the same name in the
    // work record it is handed.
    return TableModaliteAdmission().Creer(CM_CREER_MODALITE, requete, [&](void* travail) {
        static_cast<TypeModaliteAdmission*>(travail)->Nom.Affecter(nom);
    });
}

std::string NomModaliteAdmissionCourante()
{
    return TableModaliteAdmission().NomCourant();
}

std::string NomModaliteAdmission(uint32_t numero)
{
    return TableModaliteAdmission().NomDe(numero);
}

void CreerModalitesAdmissionParDefaut()
{
    TableModaliteAdmission().CreerParDefaut(CM_CREER_MODALITE_PAR_DEFAUT, {});
}
