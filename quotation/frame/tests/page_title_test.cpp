// The page frame's caption: the page's name, and what the page shows after it.
#include <gtest/gtest.h>

#include "page_frame_fixture.h"

namespace frametest {
namespace {

TEST_F(PageFrameWindow, WhatThePageShowsFollowsItsNameInTheCaption) {
    main_->AddPage(page_.get());
    page_->UpdatePageTitle("黄金9999");
    EXPECT_EQ(page_->GetWindowText(), "页面 - 黄金9999");
    EXPECT_EQ(page_->GetPageTitleText(), "黄金9999");
    // The framework's own caption update keeps the text.
    page_->OnUpdateFrameTitle(true);
    EXPECT_EQ(page_->GetWindowText(), "页面 - 黄金9999");
    page_->UpdatePageTitle("白银9999");
    EXPECT_EQ(page_->GetWindowText(), "页面 - 白银9999");
    // A page named after what it shows, and an empty text, leave the name alone; the tab keeps
    // the page's name.
    page_->UpdatePageTitle("页面");
    EXPECT_EQ(page_->GetWindowText(), "页面");
    page_->UpdatePageTitle("");
    EXPECT_EQ(page_->GetWindowText(), "页面");
    EXPECT_EQ(main_->PageTabBar().PageText(0), "页面");
}

}  // namespace
}  // namespace frametest
