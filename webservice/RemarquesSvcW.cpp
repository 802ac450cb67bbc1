/*
 * Holds the French remarks on individual operations and copies them into the operation table. The
 * list pairs an operation name with its text, and wording shared by several operations comes from
 * macros, so one edit reaches them all. AppliquerRemarquesSvcW has to run once the operations are
 * declared, because it finds each by name.
 */
#include "webservice/RemarquesSvcW.h"

#include "webservice/TypesSoap.h"

namespace {

// Windows-1252: \xE0 a grave, \xE8 e grave, \xE9 e acute, \xF4 o circumflex.
#define QZ_EXTRAIT                                                                                                    \
    "L'extraction marque l'\xE9l\xE9ment dans l'ensemble de travail du service web ; ce n'est pas une "             \
    "modification de la base : rien n'est envoy\xE9 au serveur de donn\xE9" "es."
// Macros rather than constants, because adjacent string literals are joined at compile time: this
// text is the single-element remark followed by two more sentences. An edit to QZ_EXTRAIT
// therefore shows in the array remarks as well.
#define QZ_EXTRAIT_TABLEAU                                                                                            \
    QZ_EXTRAIT " Les cl\xE9s valides sont marqu\xE9" "es m\xEAme quand d'autres cl\xE9s du tableau sont invalides ; "  \
               "l'appel \xE9" "choue alors en les citant."
// A literal is cut after an escape when the next letter is a hexadecimal digit (a to f, 0 to 9):
// "\xE9" followed by "choue" in one literal would be read as the escape \xE9c. Before a letter
// such as l, no cut is needed.
#define QZ_IDENTIFIANT                                                                                                \
    "Cr\xE9" "e l'\xE9l\xE9ment, puis lui donne l'identifiant. Quand l'identifiant est refus\xE9, l'appel \xE9"       \
    "choue et l'\xE9l\xE9ment cr\xE9\xE9 reste dans la base."

} // namespace

// The views point at string literals, which last as long as the program, so entries can be kept
// without copying. Names must match the declared operations exactly; a misspelt one is skipped
// without any report.
const std::vector<RemarqueSvcW>& RemarquesSvcW()
{
    static const std::vector<RemarqueSvcW> remarques = {
        {"CreerMatiereAvecIdentifiant", QZ_IDENTIFIANT},
        {"ExtraireMatiere", QZ_EXTRAIT},
        {"ExtraireTableauDeMatieres", QZ_EXTRAIT_TABLEAU},
        {"ExtraireModule", QZ_EXTRAIT},
        {"ExtraireTableauDeModules", QZ_EXTRAIT_TABLEAU},
        {"ExtraireCursus", QZ_EXTRAIT},
        {"ExtraireTableauDeCursus", QZ_EXTRAIT_TABLEAU},
        {"CreerEnseignantAvecIdentifiant", QZ_IDENTIFIANT},
        {"ExtraireEnseignant", QZ_EXTRAIT},
        {"ExtraireTableauDEnseignants", QZ_EXTRAIT_TABLEAU},
        {"CreerDiplomeAvecIdentifiant", QZ_IDENTIFIANT},
        {"ExtraireDiplome", QZ_EXTRAIT},
        {"ExtraireTableauDeDiplomes", QZ_EXTRAIT_TABLEAU},
        {"ToutesLesPartitions", "Rend toutes les partitions, celles sans nom comprises."},
        {"CreerTDAvecIdentifiant", QZ_IDENTIFIANT},
        {"CreerOptionAvecIdentifiant", QZ_IDENTIFIANT},
        {"ModifierCursusTDOption",
         "Un cursus peut \xEAtre donn\xE9 au TD ou \xE0 l'option, mais pas retir\xE9 : 0 n'est pas une cl\xE9 de "
         "cursus valide."},
        {"NombreEtudiantsTDOption",
         "L'effectif calcul\xE9 par le mod\xE8le, tel qu'il est enregistr\xE9 ; seul l'effectif saisi "
         "(EffectifSaisiTDOption) peut \xEAtre modifi\xE9."},
        {"CreerEtudiantAvecIdentifiant", QZ_IDENTIFIANT},
        {"DiplomeEtudiant",
         "Rend 0 quand l'\xE9tudiant n'est dans aucun dipl\xF4me ; \xE9" "choue quand il est dans plusieurs "
         "dipl\xF4mes (voir DiplomesEtudiant)."},
        {"ExtraireEtudiant", QZ_EXTRAIT},
        {"ExtraireTableauDEtudiants", QZ_EXTRAIT_TABLEAU},
        {"CreerRegroupementAvecIdentifiant", QZ_IDENTIFIANT},
        {"ExtraireRegroupement", QZ_EXTRAIT},
        {"ExtraireTableauDeRegroupements", QZ_EXTRAIT_TABLEAU},
        {"CreerSalleAvecIdentifiant", QZ_IDENTIFIANT},
        {"ExtraireSalle", QZ_EXTRAIT},
        {"ExtraireTableauDeSalles", QZ_EXTRAIT_TABLEAU},
        {"ExtraireCours", QZ_EXTRAIT},
        {"ExtraireTableauDeCours", QZ_EXTRAIT_TABLEAU},
        {"Version",
         "Ne demande aucune cl\xE9 et n'\xE9" "choue jamais : identifie le serveur interrog\xE9 (nom du produit et "
         "version)."},
    };
    return remarques;
}

// Walks the remarks, not the operations, so an operation absent from the list keeps the Remarque
// it had. The text is assigned, not appended: applying the list twice gives the same result, and
// if a name were listed twice the later text would win.
void AppliquerRemarquesSvcW(TableOperationsSoap& table)
{
    // A null pointer from the lookup means no such operation in this table, and the loop goes on
    // with the next remark.
    for (const RemarqueSvcW& r : RemarquesSvcW())
        if (OperationSoap* op = table.ChercherModifiable(r.Operation))
            op->Remarque = std::string(r.Texte);
}
