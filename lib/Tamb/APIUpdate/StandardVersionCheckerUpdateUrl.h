#pragma once

#include "Tamb/APIUpdate/StandardVersionChecker.h"

namespace Tamb {

// The standard checker that also reads the installer's address, "updateurl"
// (empty when the reply has none).
class TStandardVersionCheckerUpdateUrl : public TStandardVersionChecker {
public:
    using TStandardVersionChecker::TStandardVersionChecker;

    const QString& UpdateUrl() const { return m_updateUrl; }

protected:
    void DoClear() override;
    void DoLoad() override;

private:
    QString m_updateUrl;
};

} // namespace Tamb
