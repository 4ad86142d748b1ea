// The data tools' jobs at the page frame: an install or build job runs on a worker of the frame
// while the frame goes on answering the job's messages, one job at a time.
#include <atomic>
#include <chrono>
#include <thread>

#include "frame/child_frame.h"
#include "frame/frame_windows.h"
#include "frame/quote_sender.h"
#include "qdata/data_jobs.h"
#include "qdata/qx_disk.h"
#include "qdata/qx_disk_comm.h"
#include "shell/process_values.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

constexpr char kJobRunningQuestion[] = "当前正在处理...，是否终止？";
constexpr char kLogHead[] = "错误提示...\r\n\r\n";
constexpr int kDownloadProgressKind = 4;

// The job on the worker, while there is one; read by the question of a second request.
std::atomic<DataJobRequest*> g_runningJob{nullptr};
// The keep-running word the jobs poll (answered to their progress opening); 0 asks them to stop.
std::atomic<int> g_keepRunning{0};

// Handles what other threads send the user-interface thread until the job is done.
void WaitForJob(DataJobRequest* job) {
    while (job->flags.load() & kJobRunning) {
        ui::MSG msg;
        ui::PeekMessage(&msg, 0, 0, 0, ui::PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

ui::LRESULT CQXChildFrame::OnDownloadData(ui::WPARAM kind, ui::LPARAM lParam) {
    switch (int(kind)) {
        case kDownloadProgress: {
            const auto* progress = ui::UnpackPtr<const DownloadProgressData>(lParam);
            if (!progress) return 0;
            // The downloads poll the flag; a stop clears it.
            switch (progress->stage) {
                case kProgressOpen:
                    shell::DownloadRunningFlag() = 1;
                    g_keepRunning = 1;
                    OpenProgressWindow(ProgressSlot::kDownload, kDownloadProgressKind, this, progress->text);
                    // The window's stop ends the download: it polls the word.
                    SetProgressStopAction(ProgressSlot::kDownload, [] {
                        g_keepRunning = 0;
                        shell::DownloadRunningFlag() = 0;
                    });
                    return ui::PackPtr(&g_keepRunning);
                case kProgressStep:
                    if (ProgressWindow* window = GetProgressWindow(ProgressSlot::kDownload)) {
                        if (!progress->text.empty()) window->SetText(progress->text);
                        if (progress->total > 0) window->SetPos(float(progress->value) / float(progress->total));
                    }
                    return 0;
                case kProgressClose:
                    CloseProgressWindow(ProgressSlot::kDownload);
                    return 0;
                default:
                    return 0;
            }
        }
        case kDownloadInstall:
        case kDownloadBuild: {
            auto* job = ui::UnpackPtr<DataJobRequest>(lParam);
            if (!job) return 0;
            if (g_runningJob.load()) {
                // One job at a time: the user may stop the running one; this request is dropped.
                if (ui::MessageBox(m_hWnd, kJobRunningQuestion, "提示", ui::MB_YESNO | ui::MB_ICONQUESTION) ==
                    ui::IDYES) {
                    g_keepRunning = 0;
                    shell::DownloadRunningFlag() = 0;
                }
                return 0;
            }
            CQXDisk* store = CQXDiskCommunication::FindDisk(LocalStoreHandle());
            if (!store) return 0;
            if (!job->window || !ui::IsWindow(job->window)) job->window = m_hWnd;
            job->flags |= kJobRunning;
            g_runningJob = job;
            // The record may live on the sender's stack: the frame answers only once the job
            // is done.
            std::thread worker([store, job] { store->RunDataJob(job); });
            WaitForJob(job);
            worker.join();
            g_runningJob = nullptr;
            return 0;
        }
        case kDownloadLog: {
            const char* text = ui::UnpackPtr<const char>(lParam);
            ui::MessageBox(m_hWnd, std::string(kLogHead) + (text ? text : ""), "提示", ui::MB_OK);
            return 0;
        }
        default:
            return 0;
    }
}
