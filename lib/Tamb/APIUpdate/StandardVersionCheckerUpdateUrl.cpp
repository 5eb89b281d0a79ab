/*
 * Adds the installer's address to a load; it is cleared before the base load, which may throw, so
 * no address of an earlier reply survives.
 */
#include "Tamb/APIUpdate/StandardVersionCheckerUpdateUrl.h"

namespace Tamb {

void TStandardVersionCheckerUpdateUrl::DoClear()
{
    TStandardVersionChecker::DoClear();
    m_updateUrl.clear();
}

void TStandardVersionCheckerUpdateUrl::DoLoad()
{
    m_updateUrl.clear();
    TStandardVersionChecker::DoLoad();
    IJValue url;
    if (ApiResponse()->KeyExists(QStringLiteral("updateurl"), url) && url->IsString()) {
        m_updateUrl = url->AsString();
    }
}

} // namespace Tamb
