#pragma once

#include "http/HttpClientSettings.h"
#include "http/WorkType.h"

#include <QStringList>

#include <functional>
#include <thread>

namespace Larkspan {

class THttpRequester;

// What a request takes from the controls when it starts.
struct TRequestInput {
    TWorkType Work = TWorkType::Get;
    QString Url;
    QStringList HeaderLines;
    QString Body;
    THttpClientSettings Settings;
};

// The worker thread of one request. It starts at once; its owner joins it.
class TRequestThread final {
public:
    TRequestThread(THttpRequester& requester, const TRequestInput& input);
    ~TRequestThread();
    TRequestThread(const TRequestThread&) = delete;
    TRequestThread& operator=(const TRequestThread&) = delete;

    void Join();

private:
    std::thread m_thread;
};

} // namespace Larkspan
