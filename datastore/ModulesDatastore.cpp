/*
 * Sets up the datastore modules by calling their initialisers in a fixed order.
 */
#include "datastore/ModulesDatastore.h"

#include "datastore/Base.h"
#include "datastore/ParametreReferenceArticle.h"
#include "datastore/Xi.h"

void InitialiserModulesDatastore()
{
    XiInitialiserModule();
    InitialiserBaseDeDonnees();
    InitialiserParametreReferenceArticle();
}
