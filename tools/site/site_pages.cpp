// SPDX-License-Identifier: MIT
#include "tools/site/site_pages.h"

#include <string>

namespace quorin::site::pages {
namespace {

// What every page shares: a coloured title bar 48 px high over a 372 px content area.
constexpr std::string_view kBaseStyle = R"CSS(
*{box-sizing:border-box}
html,body{margin:0;height:100%}
body{font:13px/1.5 "Microsoft YaHei","WenQuanYi Micro Hei","Noto Sans CJK SC","Droid Sans Fallback",sans-serif;
 color:#1d2433;background:#f2f4f8;overflow:hidden}
a{color:#1f6fd1;text-decoration:none}
a:hover{text-decoration:underline}
header{height:48px;display:flex;align-items:center;gap:10px;padding:0 16px;color:#fff;
 background:linear-gradient(90deg,var(--a1),var(--a2));box-shadow:0 2px 6px rgba(0,0,0,.18)}
header h1{margin:0;font-size:19px;letter-spacing:3px;font-weight:bold}
header .sub{font-size:12px;opacity:.85}
header .tag{margin-left:auto;font-size:11px;padding:1px 9px;border:1px solid rgba(255,255,255,.65);border-radius:10px}
main{height:372px;padding:12px 16px;overflow:auto}
)CSS";

std::string Page(std::string_view title, std::string_view accentFrom, std::string_view accentTo,
                 std::string_view style, std::string_view heading, std::string_view subtitle,
                 std::string_view tag, std::string_view body) {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    page += title;
    page += "</title>\n<style>";
    page += ":root{--a1:";
    page += accentFrom;
    page += ";--a2:";
    page += accentTo;
    page += "}";
    page += kBaseStyle;
    page += style;
    page += "</style>\n</head>\n<body>\n<header><h1>";
    page += heading;
    page += "</h1><span class=\"sub\">";
    page += subtitle;
    page += "</span><span class=\"tag\">";
    page += tag;
    page += "</span></header>\n<main>";
    page += body;
    page += "</main>\n</body>\n</html>\n";
    return page;
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

const std::string& Live() {
    static const std::string page = Page("直播频道 - Quorin网络电视", "#141a2e", "#3a1c4a", R"CSS(
body{background:#0d1120;color:#d8def0}
main{display:flex;gap:12px}
.player{position:relative;width:440px;height:248px;border-radius:6px;overflow:hidden;background:#000;
 box-shadow:0 0 0 1px #2a3352,0 6px 18px rgba(0,0,0,.5)}
.player video{display:block;width:100%;height:100%;object-fit:contain;background:#000}
.live{position:absolute;left:12px;top:12px;display:flex;align-items:center;gap:6px;padding:2px 10px 2px 8px;
 border-radius:3px;background:#e62e3d;color:#fff;font:bold 12px/18px Arial,sans-serif;letter-spacing:2px;
 animation:glow 1.6s ease-in-out infinite}
.live i{width:8px;height:8px;border-radius:50%;background:#fff;animation:blink 1s steps(2,start) infinite}
.live span{letter-spacing:0;font-weight:normal}
@keyframes blink{to{visibility:hidden}}
@keyframes glow{0%,100%{box-shadow:0 0 0 0 rgba(230,46,61,.7)}50%{box-shadow:0 0 0 6px rgba(230,46,61,0)}}
.hd{position:absolute;right:12px;top:12px;font:bold 11px/18px Arial,sans-serif;padding:0 6px;
 border:1px solid #8fa2d8;border-radius:3px;color:#c9d4f5;background:rgba(0,0,0,.35)}
.now{width:440px;margin-top:8px}
.now b{font-size:15px;color:#fff}
.now span{margin-left:10px;font-size:12px;color:#9fb0d8}
.info{margin-top:6px;width:440px;display:flex;justify-content:space-between;font-size:12px;color:#8e9bc0}
.info em{font-style:normal;color:#5fd08a}
.side{flex:1;display:flex;flex-direction:column;gap:5px}
.side h2{margin:0 0 2px;font-size:13px;color:#9fb0d8;font-weight:normal;letter-spacing:1px}
.ch{display:flex;align-items:center;gap:8px;padding:5px 8px;border-radius:4px;background:#161d34;border:1px solid #232c4b}
.ch.on{background:#2a1830;border-color:#e62e3d}
.ch .n{width:22px;height:22px;border-radius:4px;background:#2e3a66;color:#fff;text-align:center;font:bold 12px/22px Arial,sans-serif}
.ch.on .n{background:#e62e3d}
.ch b{display:block;font-size:12px;color:#e8ecf8;font-weight:normal}
.ch span{display:block;font-size:11px;color:#7d89ad}
)CSS",
                                         "直播频道", "LIVE · Quorin网络电视", "高清直播", R"HTML(
<div>
<div class="player">
<video id="channel" autoplay playsinline data-playlist="/live/channel.m3u8"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<div class="live"><i></i>LIVE <span id="clock"></span></div><div class="hd">360P</div>
</div>
<div class="now"><b>正在直播：晚间新闻联播</b><span>Quorin 1 综合 · 19:00 – 20:00</span></div>
<div class="info"><span>信号：<em>● 稳定</em></span><span>码率 560 kbps</span><span>节目由 Quorin网络电视 提供</span></div>
</div>
<div class="side">
<h2>频道列表</h2>
<div class="ch on"><span class="n">1</span><div><b>Quorin 1 综合</b><span>晚间新闻联播</span></div></div>
<div class="ch"><span class="n">2</span><div><b>Quorin 2 财经</b><span>股市收盘点评</span></div></div>
<div class="ch"><span class="n">3</span><div><b>Quorin 3 综艺</b><span>欢乐周末秀</span></div></div>
<div class="ch"><span class="n">4</span><div><b>Quorin 4 体育</b><span>足球联赛直播</span></div></div>
<div class="ch"><span class="n">5</span><div><b>Quorin 5 电影</b><span>经典影院</span></div></div>
<div class="ch"><span class="n">6</span><div><b>Quorin 6 少儿</b><span>动画乐园</span></div></div>
</div>
<script src="/live/live_player.js"></script>
<script>
(function () {
    var clock = document.getElementById('clock');
    function tick() { clock.textContent = new Date().toTimeString().slice(0, 8); }
    tick();
    setInterval(tick, 1000);
})();
</script>
)HTML");
    return page;
}

const std::string& Guide() {
    static const std::string page = Page("节目预告 - Quorin网络电视", "#1f5fbf", "#2fa6d9", R"CSS(
table{width:100%;border-collapse:collapse;background:#fff;border-radius:6px;overflow:hidden;
 box-shadow:0 1px 4px rgba(20,40,80,.12)}
th{background:#e8f0fb;color:#3a5680;font-weight:normal;font-size:12px;text-align:left;padding:6px 10px}
td{padding:4px 10px;border-top:1px solid #edf0f5;font-size:13px}
td.t{width:64px;font:bold 13px Arial,sans-serif;color:#1f5fbf}
td.c{width:118px;color:#5a6478;font-size:12px}
tr.now td{background:#fff4f4}
.s{display:inline-block;min-width:56px;text-align:center;font-size:11px;border-radius:9px;padding:0 6px}
.done{background:#eef0f3;color:#8a93a3}
.on{background:#e62e3d;color:#fff}
.next{background:#e3f5ea;color:#23884a}
.foot{margin-top:8px;display:flex;justify-content:space-between;font-size:12px;color:#7a8496}
)CSS",
                                         "节目预告", "今日节目表 · 全部频道", "每日更新", R"HTML(
<table>
<tr><th>时间</th><th>频道</th><th>节目</th><th>状态</th></tr>
<tr><td class="t">08:00</td><td class="c">Quorin 1 综合</td><td>早间新闻</td><td><span class="s done">已播出</span></td></tr>
<tr><td class="t">10:30</td><td class="c">Quorin 5 电影</td><td>经典影院：城南旧事</td><td><span class="s done">已播出</span></td></tr>
<tr><td class="t">12:00</td><td class="c">Quorin 2 财经</td><td>午间财经快讯</td><td><span class="s done">已播出</span></td></tr>
<tr><td class="t">14:30</td><td class="c">Quorin 6 少儿</td><td>动画乐园</td><td><span class="s done">已播出</span></td></tr>
<tr><td class="t">16:00</td><td class="c">Quorin 4 体育</td><td>篮球精彩回顾</td><td><span class="s done">已播出</span></td></tr>
<tr class="now"><td class="t">19:00</td><td class="c">Quorin 1 综合</td><td>晚间新闻联播</td><td><span class="s on">直播中</span></td></tr>
<tr><td class="t">20:00</td><td class="c">Quorin 3 综艺</td><td>欢乐周末秀（直播）</td><td><span class="s next">即将播出</span></td></tr>
<tr><td class="t">21:30</td><td class="c">Quorin 4 体育</td><td>足球联赛：第十二轮</td><td><span class="s next">即将播出</span></td></tr>
<tr><td class="t">23:00</td><td class="c">Quorin 5 电影</td><td>午夜剧场</td><td><span class="s next">即将播出</span></td></tr>
</table>
<div class="foot"><span>节目时间如有变动，以实际播出为准。</span><a href="/LIve.Asp">进入直播频道 »</a></div>
)HTML");
    return page;
}

const std::string& Adverts() {
    static const std::string page = Page("赞助广告 - Quorin网络电视", "#e8772e", "#f2b134", R"CSS(
.grid{display:grid;grid-template-columns:1fr 1fr;gap:10px}
.card{display:flex;height:142px;background:#fff;border-radius:6px;overflow:hidden;box-shadow:0 1px 4px rgba(80,50,20,.15)}
.pic{width:112px;display:flex;align-items:center;justify-content:center;color:#fff;font-size:30px;font-weight:bold}
.txt{flex:1;padding:10px 12px;display:flex;flex-direction:column}
.txt b{font-size:15px}
.txt p{margin:4px 0 0;font-size:12px;color:#5f6677;flex:1}
.txt a{align-self:flex-start;font-size:12px;color:#fff;background:#e8772e;border-radius:3px;padding:1px 10px}
.foot{margin-top:8px;font-size:12px;color:#7a7f8c;text-align:center}
)CSS",
                                         "赞助广告", "感谢以下赞助商的支持", "广告", R"HTML(
<div class="grid">
<div class="card"><div class="pic" style="background:linear-gradient(135deg,#3aa564,#8fd46b)">茶</div>
<div class="txt"><b>晨光茶饮</b><p>一杯好茶，陪你看完每一场直播。新品上市，全场第二杯半价。</p><a href="/lx.htm?ad=1" target="_blank">了解详情</a></div></div>
<div class="card"><div class="pic" style="background:linear-gradient(135deg,#2563c9,#4fb3f0)">网</div>
<div class="txt"><b>极速宽带</b><p>百兆光纤进万家，高清直播不卡顿。新装用户首月免费。</p><a href="/lx.htm?ad=2" target="_blank">了解详情</a></div></div>
<div class="card"><div class="pic" style="background:linear-gradient(135deg,#d9485f,#f08a5d)">旅</div>
<div class="txt"><b>云帆旅行</b><p>说走就走的旅行，国内外精选线路，会员专享优惠价。</p><a href="/lx.htm?ad=3" target="_blank">了解详情</a></div></div>
<div class="card"><div class="pic" style="background:linear-gradient(135deg,#6b4fc8,#a77be8)">电</div>
<div class="txt"><b>星河家电</b><p>大屏电视节日特惠，以旧换新最高立减五百元。</p><a href="/lx.htm?ad=4" target="_blank">了解详情</a></div></div>
</div>
<div class="foot">广告位招商中，欢迎<a href="/lx.htm" target="_blank">联系我们</a>洽谈合作。</div>
)HTML");
    return page;
}

const std::string& Announcements() {
    static const std::string page = Page("最新公告 - Quorin网络电视", "#178a6e", "#3cc08d", R"CSS(
ul{list-style:none;margin:0;padding:0;background:#fff;border-radius:6px;box-shadow:0 1px 4px rgba(20,70,50,.12)}
li{display:flex;align-items:center;gap:12px;padding:5px 14px;border-top:1px solid #eef2f0}
li:first-child{border-top:0}
.d{width:42px;text-align:center;border-radius:4px;background:#e6f5ef;color:#178a6e;line-height:1.15;padding:2px 0}
.d b{display:block;font:bold 14px Arial,sans-serif}
.d small{font-size:10px}
.t{flex:1}
.new{font:bold 10px/15px Arial,sans-serif;color:#fff;background:#e62e3d;border-radius:3px;padding:0 5px}
)CSS",
                                         "最新公告", "网站动态与通知", "公告", R"HTML(
<ul>
<li><span class="d"><b>13</b><small>12月</small></span><span class="t">今晚八点直播精彩节目，敬请关注</span><span class="new">NEW</span></li>
<li><span class="d"><b>10</b><small>12月</small></span><span class="t">Quorin网络电视4 正式发布，新增高清频道</span><span class="new">NEW</span></li>
<li><span class="d"><b>02</b><small>12月</small></span><span class="t">节目预告页面改版，查看全天节目更方便</span></li>
<li><span class="d"><b>25</b><small>11月</small></span><span class="t">服务器线路升级维护通知（凌晨 2:00–4:00 暂停服务）</span></li>
<li><span class="d"><b>18</b><small>11月</small></span><span class="t">欢迎加入官方交流群，反馈收看中遇到的问题</span></li>
<li><span class="d"><b>06</b><small>11月</small></span><span class="t">赞助合作火热招募中，详情请见<a href="/lx.htm">联系我们</a></span></li>
<li><span class="d"><b>30</b><small>10月</small></span><span class="t">关于部分频道信号调整的说明</span></li>
</ul>
)HTML");
    return page;
}

const std::string& Contact() {
    static const std::string page = Page("联系我们 - Quorin网络电视", "#5b3fb8", "#9a6fe0", R"CSS(
.intro{margin:0 0 10px;color:#4d5466}
.grid{display:grid;grid-template-columns:1fr 1fr;gap:10px}
.box{background:#fff;border-radius:6px;padding:12px 14px;box-shadow:0 1px 4px rgba(50,30,100,.12);border-left:4px solid #7a56d4}
.box h2{margin:0 0 6px;font-size:14px;color:#5b3fb8}
.box p{margin:2px 0;font-size:13px}
.box small{color:#8a8fa0}
.foot{margin-top:14px;text-align:center;font-size:12px;color:#8a8fa0}
)CSS",
                                         "联系我们", "意见、建议与合作", "联系", R"HTML(
<p class="intro">感谢您收看 Quorin网络电视！如有任何问题或建议，欢迎通过以下方式与我们联系。</p>
<div class="grid">
<div class="box"><h2>电子邮件</h2>
<p>节目与合作：<a href="mailto:tv@quorin.example">tv@quorin.example</a></p>
<p>技术支持：<a href="mailto:help@quorin.example">help@quorin.example</a></p></div>
<div class="box"><h2>交流论坛</h2>
<p><a href="http://bbs.quorin.example/" target="_blank">bbs.quorin.example</a></p>
<p><small>收看问题、节目点播，都可以在论坛发帖。</small></p></div>
<div class="box"><h2>官方交流群</h2>
<p>群号：10000001</p>
<p><small>加群请注明“Quorin网络电视”。</small></p></div>
<div class="box"><h2>服务时间</h2>
<p>每天 09:00 – 22:00</p>
<p><small>邮件一般在一个工作日内回复。</small></p></div>
</div>
<p class="foot">Quorin网络电视 · 用心做好每一个节目</p>
)HTML");
    return page;
}

std::string Counter(int value) {
    return "document.write('<span style=display:none>" + std::to_string(value) + "</span>');\r\n";
}

std::string Error(int status, std::string_view reason, std::string_view target) {
    const std::string heading = std::to_string(status) + " " + std::string(reason);
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + heading +
           "</title>\n</head>\n<body "
           "style=\"font-family:sans-serif;margin:24px;color:#333\">\n<h1>" +
           heading + "</h1>\n<p>" + HtmlEscaped(target) +
           "</p>\n<hr>\n<p><small>Quorin site stand-in</small></p>\n</body>\n</html>\n";
}

}  // namespace quorin::site::pages
