// Reacts to the password form: live digest, the query and its verdict message, the
// show-password toggle. It reads the query object, the client identity and the server
// address from its owner each time. A query runs off the window's thread through the
// query runner; while it runs, the controller remembers that it does and which password
// text it is about, the only state it keeps between actions.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>

#include "check_messages.h"
#include "check_view.h"
#include "query_call.h"

class CCheckController {
 public:
  // The references stay the owner's; the controller reads them when it acts.
  CCheckController(ICheckView& view, IQueryRunner& runner, ICloudScan* const& queryObject,
                   const std::u16string& clientIdentity, const std::u16string& serverAddress,
                   const CheckMessages& messages);

  // Routes a command of an element of the form to its operation: 1 ComputeDigest, 2
  // RunQuery, 1005 OnPasswordCommand, 1006 OnDigestCommand, 3 OnShowPasswordCommand.
  // False, with nothing done, for any other element.
  bool OnCommand(UINT elementId);

  // Command of element 1; also the first step of the query.
  void ComputeDigest();
  // Query button, or Enter in either edit box. Does nothing while a query runs.
  void RunQuery();
  // Password box: Enter runs the query; a typed character's command does nothing more,
  // its change notice (OnPasswordChanged) having updated the digest.
  void OnPasswordCommand();
  // Digest box: only Enter does anything.
  void OnDigestCommand();
  // Show-password check box toggled.
  void OnShowPasswordCommand();
  // The password box received the keyboard focus.
  void OnPasswordFocused();
  // The password box's text changed, whatever changed it (typing, paste, cut, delete, undo,
  // the program): the digest box follows the text.
  void OnPasswordChanged();

  // The running query's verdict, on the window's thread. It is shown, and the password
  // selected, only when the password box still holds the text that was queried.
  void OnQueryFinished(const QueryResult& result);
  // The same for a verdict code alone.
  void OnQueryFinished(INT32 verdict);
  bool QueryRunning() const { return query_running_; }

 private:
  void ShowMessage(const std::u16string& markup);
  void ShowAboutUnlessQueryRuns();
  void ShowQueryRunning(bool running);
  void ReportPasswordMissing();
  void SelectPassword();
  void ForgetQueriedPassword();

  ICheckView& view_;
  IQueryRunner& runner_;
  ICloudScan* const& query_object_;
  const std::u16string& client_identity_;
  const std::u16string& server_address_;
  const CheckMessages& messages_;

  bool query_running_ = false;
  std::u16string queried_password_;
  // What the message area shows (the window opens with the about message), and what it
  // showed before the running query's message replaced it.
  std::u16string shown_message_;
  std::u16string message_before_query_;
  bool showing_query_running_ = false;
};
