#!/usr/bin/env python3
"""A shop orders in a real browser (Debian's Chromium, headless, through Selenium).

    order_in_browser.py URL LOGIN PASSWORD TOMORROW YESTERDAY FOLDER [SHOTS]

Logs in with the keyboard, orders for TOMORROW, changes the order, asks its caller (a
line "close" on standard output, answered with a line on standard input) to close the day
and sees it read-only, downloads the invoice of YESTERDAY into FOLDER, checks that the
pages fit a phone's width, and logs out. With SHOTS, a picture of each page goes there.
Exits 0 when every step did what a shop would see; otherwise says which step failed.
"""
import os
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

url, login, password, tomorrow, yesterday, folder = sys.argv[1:7]
shots = sys.argv[7] if len(sys.argv) > 7 else ""


def fail(step):
    print("FAILED: " + step, flush=True)
    sys.exit(1)


def wait_for(condition, step):
    """Waits for what a click or a key brought about, as a shop waits for the page."""
    try:
        WebDriverWait(driver, 15).until(lambda d: condition())
    except TimeoutException:
        fail(step)


def shot(name):
    if shots:
        driver.save_screenshot(os.path.join(shots, name))


def fits_phone():
    return driver.execute_script(
        "return document.documentElement.scrollWidth <= window.innerWidth")


options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=390,844"):
    options.add_argument(argument)
options.add_experimental_option("prefs", {
    "download.default_directory": folder,
    "download.prompt_for_download": False,
    "plugins.always_open_pdf_externally": True,
})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.set_page_load_timeout(30)
try:
    # Log in with the keyboard alone: the login field has the focus, Tab reaches the
    # password, Enter sends the form.
    driver.get(url + "/login")
    shot("web_login.png")
    active = driver.switch_to.active_element
    if active.get_attribute("name") != "login":
        fail("the login field has the focus")
    active.send_keys(login, Keys.TAB)
    driver.switch_to.active_element.send_keys(password, Keys.ENTER)
    wait_for(lambda: driver.current_url.endswith("/days"), "logged in")
    if not fits_phone():
        fail("the days fit a phone's width")
    shot("web_days.png")

    # Order for tomorrow.
    driver.find_element(By.CSS_SELECTOR, 'a[href="/order/%s"]' % tomorrow).click()
    wait_for(lambda: driver.find_elements(By.NAME, "q1"), "the order page")
    quantity = driver.find_element(By.NAME, "q1")
    quantity.clear()
    quantity.send_keys("4")
    driver.find_element(By.XPATH, '//button[text()="Сохранить заявку"]').click()
    wait_for(lambda: "Заявка сохранена" in driver.page_source, "the order is saved")
    if driver.find_element(By.NAME, "q1").get_attribute("value") != "4":
        fail("the saved quantity is shown")
    if not fits_phone():
        fail("the order fits a phone's width")
    shot("web_order.png")

    # Change it.
    quantity = driver.find_element(By.NAME, "q1")
    quantity.clear()
    quantity.send_keys("5")
    old = driver.find_element(By.TAG_NAME, "main")
    quantity.send_keys(Keys.ENTER)
    wait_for(lambda: old not in driver.find_elements(By.TAG_NAME, "main"), "the change is sent")
    if driver.find_element(By.NAME, "q1").get_attribute("value") != "5":
        fail("the changed order is saved")

    # The bakery closes the day: the page turns read-only.
    print("close", flush=True)
    sys.stdin.readline()
    driver.refresh()
    if "приём заявок закрыт" not in driver.page_source:
        fail("the closed day says so")
    if driver.find_elements(By.NAME, "q1"):
        fail("the closed day takes no typing")
    shot("web_closed.png")

    # Yesterday's invoice, downloaded as a PDF.
    driver.find_element(By.LINK_TEXT, "Документы").click()
    wait_for(lambda: driver.current_url.endswith("/documents"), "the documents")
    shot("web_documents.png")
    driver.find_element(By.CSS_SELECTOR, 'a[href="/documents/%s/invoice.pdf"]' % yesterday).click()
    pdf = os.path.join(folder, "schet-faktura-%s.pdf" % yesterday)
    for _ in range(100):
        if os.path.exists(pdf) and os.path.getsize(pdf) > 0:
            break
        time.sleep(0.1)
    else:
        fail("the invoice is downloaded")

    # Log out: back at the login, and the pages closed to this browser.
    driver.find_element(By.XPATH, '//button[text()="Выйти"]').click()
    wait_for(lambda: driver.current_url.endswith("/login"), "the log out")
    driver.get(url + "/days")
    if not driver.current_url.endswith("/login"):
        fail("logged out")
    print("DONE", flush=True)
finally:
    driver.quit()
