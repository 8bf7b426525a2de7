#pragma once

namespace kit {

class WebViewProgress;

// Receives the load progress that a WebViewProgress reports.
class WebViewProgressDelegate {
public:
    virtual ~WebViewProgressDelegate() = default;
    virtual void updateProgress(WebViewProgress&, double) {}
};

} // namespace kit
