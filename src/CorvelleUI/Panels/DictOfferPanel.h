#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The balloon that offers to learn one correction into the personal dictionary: Learn or Not
// now; after 12 s it closes by itself, which neither learns nor refuses. Main thread only;
// everything it hands out holds it weakly.
class DictOfferPanel : public BalloonNotice, public std::enable_shared_from_this<DictOfferPanel> {
public:
    static constexpr double timeoutSeconds = 12;

    static std::shared_ptr<DictOfferPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<DictOfferPanel>(new DictOfferPanel(std::move(services)));
    }

    std::function<void()> onLearn;
    std::function<void()> onNotNow;
    std::function<std::string()> ghostName = [] { return std::string("Zib"); };

    void show(const std::string& wrong, const std::string& right, const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

} // namespace CorvelleUI
