#pragma once

namespace CorvelleUI {

// What the recap sheet hears of a recap sent by e-mail.
enum class EmailRecapSendOutcome { sent, disconnected, failed };

} // namespace CorvelleUI
