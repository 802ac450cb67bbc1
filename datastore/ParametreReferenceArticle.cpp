#include "datastore/ParametreReferenceArticle.h"

#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/Trace.h"

namespace {

TTraceTableReference& traceTable()
{
    static TTraceTableReference t = nullptr;
    return t;
}

} // namespace

void DefinirTraceTableReference(TTraceTableReference trace)
{
    traceTable() = trace;
}

std::string TMethodesParametreReferenceArticle::Tracer(const Valeur& v, TCustomTraceur& t)
{
    std::string lignes;
    if (v.Table && v.IndiceArticle != AucunArticle) {
        const int32_t niveau = t.Niveau();
        t.SetNiveau(niveau + 1);
        const TTraceTableReference trace = traceTable();
        lignes = t.TracerValeur("Table", trace ? trace(v.Table, t) : std::string());
        lignes += t.TracerValeur("IndiceArticle", IntToStr(static_cast<long long>(v.IndiceArticle)));
        t.SetNiveau(niveau);
    }
    std::string r = t.OuvrirBalise("Parametre", "TypeReferenceArticle");
    return r + lignes + t.FermerBalise("Parametre");
}

template class TParametreTemplate<TMethodesParametreReferenceArticle>;
QZ_DEFINIR_CLASSE(TParametreReferenceArticle, TCustomParametre)

void InitialiserParametreReferenceArticle()
{
    TGestionnaireNomsDeClasse::EnregistrerClasse(TParametreReferenceArticle::Classe());
}
