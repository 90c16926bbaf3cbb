#pragma once
// The controls of the login window (layout::loginDialog) by number.

namespace lurm::layout::LoginDialog {

enum Control : int {
    Login = 2,
    Password = 4,
    Enter = 6,
    Cancel = 7,
    Message = 9, // why the last login was refused, and any wait before the next
};

} // namespace lurm::layout::LoginDialog
