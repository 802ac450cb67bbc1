/*
 * Traces the value of an article-reference parameter, instantiates its parameter template and
 * class, and registers that class by name.
 */
#include "datastore/ParametreReferenceArticle.h"

#include "datastore/Table.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Trace.h"

std::string TMethodesParametreReferenceArticle::Tracer(const Valeur& v, TCustomTraceur& t)
{
    std::string r = t.OuvrirBalise("Parametre", "TypeReferenceArticle");
    if (v.Table && v.IndiceArticle != AucunArticle) {
        // The level belongs to the caller's tracer, so it is saved and put back before the closing
        // tag: at level 2, both lines are traced at level 3.
        const int32_t niveau = t.Niveau();
        t.SetNiveau(niveau + 1);
        r += t.TracerValeur("Table", v.Table->TexteTrace());
        r += t.TracerValeur("IndiceArticle", IntToStr(static_cast<long long>(v.IndiceArticle)));
        t.SetNiveau(niveau);
    }
    return r + t.FermerBalise("Parametre");
}

template class TParametreTemplate<TMethodesParametreReferenceArticle>;
QZ_DEFINIR_CLASSE(TParametreReferenceArticle, TCustomParametre)

void InitialiserParametreReferenceArticle()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametreReferenceArticle::Classe());
}
