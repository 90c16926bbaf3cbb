<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Backup</name>
    <message>
        <source>%1 dumped into %2
</source>
        <translation>дамп %1 записан в %2
</translation>
    </message>
    <message>
        <source>%1: no such directory</source>
        <translation>%1: нет такого каталога</translation>
    </message>
    <message>
        <source>the tables of %1 copied into %2
</source>
        <translation>таблицы из %1 скопированы в %2
</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>папки %1 нет</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 — не папка</translation>
    </message>
    <message>
        <source>%1 already holds tables</source>
        <translation>в %1 уже есть таблицы</translation>
    </message>
    <message>
        <source>%1 is not empty</source>
        <translation>папка %1 не пуста</translation>
    </message>
    <message>
        <source>cannot write in %1: %2</source>
        <translation>не удаётся записать в %1: %2</translation>
    </message>
    <message>
        <source>cannot rename %1 to %2</source>
        <translation>не удаётся переименовать %1 в %2</translation>
    </message>
    <message>
        <source>cannot read the tables of %1: %2</source>
        <translation>не удаётся прочитать таблицы из %1: %2</translation>
    </message>
    <message>
        <source>the backup has ended</source>
        <translation>резервное копирование уже закончено</translation>
    </message>
    <message>
        <source>the copy of the tables failed: %1</source>
        <translation>копирование таблиц не удалось: %1</translation>
    </message>
    <message>
        <source>the tables are not copied yet</source>
        <translation>таблицы ещё не скопированы</translation>
    </message>
    <message>
        <source>the backup was cancelled</source>
        <translation>резервное копирование отменено</translation>
    </message>
    <message>
        <source>pg_dump is not installed (Debian: apt-get install postgresql-client)</source>
        <translation>pg_dump не установлен (Debian: apt-get install postgresql-client)</translation>
    </message>
    <message>
        <source>pg_dump failed: %1</source>
        <translation>pg_dump завершился с ошибкой: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>usage: %1 [OPTION]... %2
</source>
        <translation>использование: %1 [ПАРАМЕТР]... %2
</translation>
    </message>
    <message>
        <source>show this help and exit</source>
        <translation>показать эту справку и выйти</translation>
    </message>
    <message>
        <source>show the version and exit</source>
        <translation>показать версию и выйти</translation>
    </message>
    <message>
        <source>
Options:
</source>
        <translation>
Параметры:
</translation>
    </message>
    <message>
        <source>The options of the Qt platform (-platform NAME, -style NAME, ...) are
accepted too.
</source>
        <translation>Принимаются также параметры платформы Qt (-platform ИМЯ, -style ИМЯ, ...).
</translation>
    </message>
    <message>
        <source>&apos;%1 --help&apos; tells more.
</source>
        <translation>Подробнее: «%1 --help».
</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>параметру «%1» нужно значение</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>неизвестный параметр «%1»</translation>
    </message>
    <message>
        <source>too few arguments</source>
        <translation>слишком мало аргументов</translation>
    </message>
    <message>
        <source>too many arguments</source>
        <translation>слишком много аргументов</translation>
    </message>
</context>
<context>
    <name>Fields</name>
    <message>
        <source>At most %1 characters</source>
        <translation>Не более %1 знаков</translation>
    </message>
    <message>
        <source>Not a number</source>
        <translation>Это не число</translation>
    </message>
    <message>
        <source>At most %1 decimals</source>
        <translation>Не более %1 знаков после запятой</translation>
    </message>
    <message>
        <source>Not a date</source>
        <translation>Это не дата</translation>
    </message>
    <message>
        <source>No such date</source>
        <translation>Такой даты нет</translation>
    </message>
</context>
<context>
    <name>Migration</name>
    <message>
        <source>%1 holds no tables of the bakery</source>
        <translation>в %1 нет таблиц пекарни</translation>
    </message>
    <message>
        <source>nothing copied: %1</source>
        <translation>ничего не скопировано: %1</translation>
    </message>
    <message>
        <source>%1: not in %2, created empty
</source>
        <translation>%1: нет в %2, создана пустой
</translation>
    </message>
    <message>
        <source>%1 records copied into %2
</source>
        <translation>записей скопировано в %2: %1
</translation>
    </message>
</context>
<context>
    <name>Preview</name>
    <message>
        <source>Report Preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Печать</translation>
    </message>
    <message>
        <source>Print the report</source>
        <translation>Напечатать отчёт</translation>
    </message>
    <message>
        <source>Save as P&amp;DF...</source>
        <translation>Сохранить в P&amp;DF...</translation>
    </message>
    <message>
        <source>Save the report as a PDF file</source>
        <translation>Сохранить отчёт в файл PDF</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Exit without printing the report</source>
        <translation>Выйти, не печатая отчёт</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Next Page(s)</source>
        <translation>&amp;Следующие страницы</translation>
    </message>
    <message>
        <source>View the next page or pages of the report</source>
        <translation>Показать следующую страницу или страницы отчёта</translation>
    </message>
    <message>
        <source>&amp;Previous Page(s)</source>
        <translation>П&amp;редыдущие страницы</translation>
    </message>
    <message>
        <source>View the previous page or pages of the report</source>
        <translation>Показать предыдущую страницу или страницы отчёта</translation>
    </message>
    <message>
        <source>&amp;Jump to a page</source>
        <translation>П&amp;ерейти к странице</translation>
    </message>
    <message>
        <source>Jump to a specific page of the report</source>
        <translation>Перейти к нужной странице отчёта</translation>
    </message>
    <message>
        <source>&amp;Change Display</source>
        <translation>&amp;Изменить вид</translation>
    </message>
    <message>
        <source>Change the number of pages displayed</source>
        <translation>Изменить число показываемых страниц</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>&amp;Масштаб</translation>
    </message>
    <message>
        <source>No &amp;Zoom</source>
        <translation>&amp;Без масштаба</translation>
    </message>
    <message>
        <source>Page &amp;Width</source>
        <translation>По &amp;ширине страницы</translation>
    </message>
    <message>
        <source>&amp;50 Percent</source>
        <translation>&amp;50 процентов</translation>
    </message>
    <message>
        <source>&amp;75 Percent</source>
        <translation>&amp;75 процентов</translation>
    </message>
    <message>
        <source>&amp;100 Percent</source>
        <translation>&amp;100 процентов</translation>
    </message>
    <message>
        <source>&amp;200 Percent</source>
        <translation>&amp;200 процентов</translation>
    </message>
    <message>
        <source>&amp;300 Percent</source>
        <translation>&amp;300 процентов</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Print this report</source>
        <translation>Напечатать этот отчёт</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Zoom in on a page of the report</source>
        <translation>Увеличить страницу отчёта</translation>
    </message>
    <message>
        <source>&amp;Page:</source>
        <translation>&amp;Страница:</translation>
    </message>
    <message>
        <source>Enter a page number from 1 to </source>
        <translation>Введите номер страницы от 1 до </translation>
    </message>
    <message>
        <source>&amp;Across:</source>
        <translation>&amp;В ряд:</translation>
    </message>
    <message>
        <source>Select the number of thumbnails in a row</source>
        <translation>Выберите число страниц в ряду</translation>
    </message>
    <message>
        <source>&amp;Down:</source>
        <translation>&amp;В столбец:</translation>
    </message>
    <message>
        <source>Select the number of thumbnails in a column</source>
        <translation>Выберите число страниц в столбце</translation>
    </message>
    <message>
        <source>Jump to a Report Page</source>
        <translation>Переход к странице отчёта</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Change the Report Display</source>
        <translation>Вид отчёта</translation>
    </message>
    <message>
        <source>Pages Displayed</source>
        <translation>Показывать страниц</translation>
    </message>
    <message>
        <source>Across</source>
        <translation>В ряд</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>В столбец</translation>
    </message>
    <message>
        <source>No Zoom</source>
        <translation>Без масштаба</translation>
    </message>
    <message>
        <source>Page Width</source>
        <translation>По ширине страницы</translation>
    </message>
    <message>
        <source>Zoom (Page Width)</source>
        <translation>Масштаб (по ширине страницы)</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>Zoom (50%)</source>
        <translation>Масштаб (50%)</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75%</translation>
    </message>
    <message>
        <source>Zoom (75%)</source>
        <translation>Масштаб (75%)</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>Zoom (100%)</source>
        <translation>Масштаб (100%)</translation>
    </message>
    <message>
        <source>200%</source>
        <translation>200%</translation>
    </message>
    <message>
        <source>Zoom (200%)</source>
        <translation>Масштаб (200%)</translation>
    </message>
    <message>
        <source>300%</source>
        <translation>300%</translation>
    </message>
    <message>
        <source>Zoom (300%)</source>
        <translation>Масштаб (300%)</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Страница %1 из %2</translation>
    </message>
    <message>
        <source>Pages %1-%2 of %3</source>
        <translation>Страницы %1–%2 из %3</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>Сохранено в %1</translation>
    </message>
    <message>
        <source>Could not write %1</source>
        <translation>Не удалось записать %1</translation>
    </message>
</context>
<context>
    <name>Print</name>
    <message>
        <source>the delivery note of one shop for a day</source>
        <translation>накладная одного магазина за день</translation>
    </message>
    <message>
        <source>the delivery notes of every shop of a day</source>
        <translation>накладные всех магазинов за день</translation>
    </message>
    <message>
        <source>the invoice of one shop for a day</source>
        <translation>счёт одного магазина за день</translation>
    </message>
    <message>
        <source>the invoices of every shop of a day</source>
        <translation>счета всех магазинов за день</translation>
    </message>
    <message>
        <source>the raw materials the day&apos;s orders need (places 1-14)</source>
        <translation>сырьё для заказов дня (места 1-14)</translation>
    </message>
    <message>
        <source>the same for raw-material places 15-30</source>
        <translation>то же для мест сырья 15-30</translation>
    </message>
    <message>
        <source>the day&apos;s orders of the shops of one region</source>
        <translation>заказы дня магазинов одного района</translation>
    </message>
    <message>
        <source>every product with its price (--day: today unless given)</source>
        <translation>все изделия с ценами (--day: сегодня, если не указан)</translation>
    </message>
    <message>
        <source>the invoice of one shop for a period</source>
        <translation>счёт одного магазина за период</translation>
    </message>
    <message>
        <source>the quantities and weights of every product over a period</source>
        <translation>количество и вес каждого изделия за период</translation>
    </message>
    <message>
        <source>
Documents:
</source>
        <translation>
Документы:
</translation>
    </message>
    <message>
        <source>Prints DOCUMENT of a day or of a period into a PDF file (-o) or on a
print queue (-d), from the tables of the data directory (--dir), or of
the server that LURM_DATABASE or the settings name, as the application
does (else the working directory). Dates are written 2027-01-04 or
04.01.2027.
</source>
        <translation>Печатает ДОКУМЕНТ за день или за период в файл PDF (-o) или в очередь
печати (-d), по таблицам каталога данных (--dir) или сервера, который
называют LURM_DATABASE или настройки, как и в самой программе (иначе по
таблицам рабочего каталога). Даты пишутся 2027-01-04 или 04.01.2027.
</translation>
    </message>
    <message>
        <source>the day</source>
        <translation>день</translation>
    </message>
    <message>
        <source>the shop</source>
        <translation>магазин</translation>
    </message>
    <message>
        <source>the region</source>
        <translation>район</translation>
    </message>
    <message>
        <source>the first day of the period</source>
        <translation>первый день периода</translation>
    </message>
    <message>
        <source>the last day of the period</source>
        <translation>последний день периода</translation>
    </message>
    <message>
        <source>the document&apos;s number (at most 7 characters)</source>
        <translation>номер документа (не больше 7 знаков)</translation>
    </message>
    <message>
        <source>write the PDF into FILE</source>
        <translation>записать PDF в ФАЙЛ</translation>
    </message>
    <message>
        <source>print on the print queue QUEUE</source>
        <translation>напечатать в очередь печати ОЧЕРЕДЬ</translation>
    </message>
    <message>
        <source>the data directory of the tables</source>
        <translation>каталог данных с таблицами</translation>
    </message>
    <message>
        <source>the server, as LURM_DATABASE names it</source>
        <translation>сервер, как его называет LURM_DATABASE</translation>
    </message>
    <message>
        <source>unknown document &apos;%1&apos;</source>
        <translation>неизвестный документ «%1»</translation>
    </message>
    <message>
        <source>%1 needs --%2</source>
        <translation>для %1 нужен --%2</translation>
    </message>
    <message>
        <source>%1 takes no --%2</source>
        <translation>для %1 нельзя указать --%2</translation>
    </message>
    <message>
        <source>--%1: &apos;%2&apos; is not a date</source>
        <translation>--%1: «%2» — это не дата</translation>
    </message>
    <message>
        <source>--number: a document number has at most 7 characters</source>
        <translation>--number: в номере документа не больше 7 знаков</translation>
    </message>
    <message>
        <source>give either -o FILE or -d QUEUE</source>
        <translation>укажите либо -o ФАЙЛ, либо -d ОЧЕРЕДЬ</translation>
    </message>
    <message>
        <source>-o: no file name</source>
        <translation>-o: не указано имя файла</translation>
    </message>
    <message>
        <source>-d: &apos;%1&apos; is not the name of a print queue</source>
        <translation>-d: «%1» — это не имя очереди печати</translation>
    </message>
    <message>
        <source>give either --dir or --database</source>
        <translation>укажите либо --dir, либо --database</translation>
    </message>
    <message>
        <source>%1 is not a directory</source>
        <translation>%1 — это не каталог</translation>
    </message>
    <message>
        <source>there are no products</source>
        <translation>изделий нет</translation>
    </message>
    <message>
        <source>the shop %1 has no orders from %2 to %3</source>
        <translation>у магазина %1 нет заказов с %2 по %3</translation>
    </message>
    <message>
        <source>there are no orders from %1 to %2</source>
        <translation>заказов с %1 по %2 нет</translation>
    </message>
    <message>
        <source>the region %1 has no orders on %2</source>
        <translation>у района %1 нет заказов на %2</translation>
    </message>
    <message>
        <source>the shop %1 has no orders on %2</source>
        <translation>у магазина %1 нет заказов на %2</translation>
    </message>
    <message>
        <source>there are no orders on %1</source>
        <translation>заказов на %1 нет</translation>
    </message>
    <message>
        <source>could not write a temporary file for the queue</source>
        <translation>не удалось записать временный файл для очереди печати</translation>
    </message>
    <message>
        <source>lp could not be started: %1</source>
        <translation>не удалось запустить lp: %1</translation>
    </message>
    <message>
        <source>the queue %1 did not take the document: %2</source>
        <translation>очередь печати %1 не приняла документ: %2</translation>
    </message>
    <message>
        <source>%1 holds no table %2 of the bakery</source>
        <translation>в %1 нет таблицы пекарни %2</translation>
    </message>
    <message>
        <source>there is no shop %1</source>
        <translation>магазина %1 нет</translation>
    </message>
    <message>
        <source>there is no region %1</source>
        <translation>района %1 нет</translation>
    </message>
    <message>
        <source>the orders could not be read: %1</source>
        <translation>не удалось прочитать заказы: %1</translation>
    </message>
    <message>
        <source>nothing printed: %1</source>
        <translation>ничего не напечатано: %1</translation>
    </message>
    <message>
        <source>nothing printed: a record could not be read: %1</source>
        <translation>ничего не напечатано: не удалось прочитать запись: %1</translation>
    </message>
    <message>
        <source>could not write %1</source>
        <translation>не удалось записать %1</translation>
    </message>
    <message>
        <source>the document could not be made into a PDF</source>
        <translation>не удалось сделать из документа PDF</translation>
    </message>
    <message>
        <source>the return note of one shop for a day</source>
        <translation>накладная на возврат одного магазина за день</translation>
    </message>
    <message>
        <source>the correction invoice of one shop for a day</source>
        <translation>корректировочный счёт-фактура одного магазина за день</translation>
    </message>
    <message>
        <source>the shop %1 returned nothing on %2</source>
        <translation>магазин %1 ничего не вернул %2</translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>landscape</source>
        <translation>альбомной</translation>
    </message>
    <message>
        <source>portrait</source>
        <translation>книжной</translation>
    </message>
    <message>
        <source>it cannot be reached</source>
        <translation>он недоступен</translation>
    </message>
    <message>
        <source>it is stopped</source>
        <translation>он остановлен</translation>
    </message>
    <message>
        <source>it does not accept jobs</source>
        <translation>он не принимает задания</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; is not available: %2. Choose another printer or save the report as PDF.</source>
        <translation>Принтер «%1» не готов: %2. Выберите другой принтер или сохраните отчёт в PDF.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; cannot print on %2 paper in %3 orientation. Choose another printer or save the report as PDF.</source>
        <translation>Принтер «%1» не может печатать на бумаге %2 в %3 ориентации. Выберите другой принтер или сохраните отчёт в PDF.</translation>
    </message>
    <message>
        <source>There is no printer on this system: the report can be saved as PDF.</source>
        <translation>В системе нет принтера: отчёт можно сохранить в PDF.</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>No printer is chosen. Choose one with &quot;Установка принтера&quot; or save the report as PDF.</source>
        <translation>Принтер не выбран. Выберите его в «Установка принтера» или сохраните отчёт в PDF.</translation>
    </message>
    <message>
        <source>The PDF file cannot take %1 paper.</source>
        <translation>Файл PDF не принимает бумагу %1.</translation>
    </message>
    <message>
        <source>Printing on &quot;%1&quot; failed: it could not be opened.</source>
        <translation>Печать на «%1» не удалась: принтер не открылся.</translation>
    </message>
    <message>
        <source>Printing on &quot;%1&quot; failed: %2.</source>
        <translation>Печать на «%1» не удалась: %2.</translation>
    </message>
    <message>
        <source>Save the Report as PDF</source>
        <translation>Сохранение отчёта в PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Could not write %1.</source>
        <translation>Не удалось записать %1.</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1% Completed</source>
        <translation>Выполнено %1%</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Выполнение...</translation>
    </message>
    <message>
        <source>Generating Report</source>
        <translation>Подготовка отчёта</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>Adding Record</source>
        <translation>Добавление записи</translation>
    </message>
    <message>
        <source>Changing Record</source>
        <translation>Изменение записи</translation>
    </message>
    <message>
        <source>Browsing Records</source>
        <translation>Просмотр записей</translation>
    </message>
</context>
<context>
    <name>StoreErrors</name>
    <message>
        <source>Record Not Found</source>
        <translation>Запись не найдена</translation>
    </message>
    <message>
        <source>No More Records</source>
        <translation>Больше записей нет</translation>
    </message>
    <message>
        <source>Record Changed By Another Station</source>
        <translation>Запись изменили на другом рабочем месте</translation>
    </message>
    <message>
        <source>File Already Open</source>
        <translation>Файл уже открыт</translation>
    </message>
    <message>
        <source>File Is Locked</source>
        <translation>Файл занят</translation>
    </message>
    <message>
        <source>File Is Locked By The Removal Of Old Data</source>
        <translation>Файл занят удалением старых данных</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>Invalid File Layout</source>
        <translation>Неверное строение файла</translation>
    </message>
    <message>
        <source>Invalid Key File</source>
        <translation>Ключи файла повреждены</translation>
    </message>
    <message>
        <source>Damaged File</source>
        <translation>Файл повреждён</translation>
    </message>
    <message>
        <source>Not A Table File</source>
        <translation>Это не файл таблицы</translation>
    </message>
    <message>
        <source>Too Many Open Files</source>
        <translation>Открыто слишком много файлов</translation>
    </message>
    <message>
        <source>File System Error</source>
        <translation>Ошибка файловой системы</translation>
    </message>
    <message>
        <source>File deleted or replaced while open</source>
        <translation>Файл удалён или заменён, пока был открыт</translation>
    </message>
    <message>
        <source>Server Error</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>Transaction Error: a transaction is already active</source>
        <translation>Ошибка транзакции: транзакция уже начата</translation>
    </message>
    <message>
        <source>Transaction Error: no transaction is active</source>
        <translation>Ошибка транзакции: транзакция не начата</translation>
    </message>
    <message>
        <source>Transaction Error: a file cannot be opened inside a transaction</source>
        <translation>Ошибка транзакции: файл нельзя открыть во время транзакции</translation>
    </message>
    <message>
        <source>Transaction Error: a file cannot be closed inside a transaction</source>
        <translation>Ошибка транзакции: файл нельзя закрыть во время транзакции</translation>
    </message>
    <message>
        <source>Transaction Error: keys cannot be rebuilt inside a transaction</source>
        <translation>Ошибка транзакции: ключи нельзя перестроить во время транзакции</translation>
    </message>
    <message>
        <source>Transaction Error: an earlier statement of the transaction failed; it can only be rolled back</source>
        <translation>Ошибка транзакции: одна из прежних команд транзакции не выполнена; транзакцию можно только отменить</translation>
    </message>
    <message>
        <source>File Is Locked By </source>
        <translation>Файл занят: </translation>
    </message>
    <message>
        <source>File Is Locked: </source>
        <translation>Файл занят: </translation>
    </message>
    <message>
        <source>File Not Found: </source>
        <translation>Файл не найден: </translation>
    </message>
    <message>
        <source>File Not Open: </source>
        <translation>Файл не открыт: </translation>
    </message>
    <message>
        <source>Duplicate Key: </source>
        <translation>Повтор ключа: </translation>
    </message>
    <message>
        <source>Duplicate Key </source>
        <translation>Повтор ключа </translation>
    </message>
    <message>
        <source>Transaction Error: </source>
        <translation>Ошибка транзакции: </translation>
    </message>
    <message>
        <source>Value Does Not Fit </source>
        <translation>Значение не помещается в поле </translation>
    </message>
    <message>
        <source>Invalid Filter: </source>
        <translation>Неверный фильтр: </translation>
    </message>
    <message>
        <source>Server Error: </source>
        <translation>Ошибка сервера: </translation>
    </message>
    <message>
        <source>Store Error: </source>
        <translation>Ошибка хранилища: </translation>
    </message>
    <message>
        <source>No Right To Add To </source>
        <translation>Нет права добавлять в </translation>
    </message>
    <message>
        <source>No Right To Change </source>
        <translation>Нет права изменять </translation>
    </message>
    <message>
        <source>No Right To Delete From </source>
        <translation>Нет права удалять из </translation>
    </message>
    <message>
        <source>No Right To Remove Old Data From </source>
        <translation>Нет права удалять старые данные из </translation>
    </message>
</context>
<context>
    <name>Warnings</name>
    <message>
        <source>Update Operation Error</source>
        <translation>Ошибка изменения</translation>
    </message>
    <message>
        <source>This record was changed by another station.</source>
        <translation>Эту запись изменили на другом рабочем месте.</translation>
    </message>
    <message>
        <source>An error (%1) was experienced when attempting to update a record from the file.  Probable Cause: %2.</source>
        <translation>При изменении записи в файле произошла ошибка (%1). Вероятная причина: %2.</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Добавление</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Изменение</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Transaction Framing Error</source>
        <translation>Ошибка начала транзакции</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to frame the %2 transaction on %3.  %4 transaction cancelled.</source>
        <translation>Ошибка (%1) при начале транзакции «%2» над %3. Транзакция «%4» отменена.</translation>
    </message>
    <message>
        <source>Invalid File</source>
        <translation>Файл повреждён</translation>
    </message>
    <message>
        <source>Error: (%1) accessing %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при обращении к %2. Нажмите ОК, чтобы завершить работу программы.</translation>
    </message>
    <message>
        <source>Invalid File!</source>
        <translation>Файл повреждён!</translation>
    </message>
    <message>
        <source>Invalid Key</source>
        <translation>Ключ повреждён</translation>
    </message>
    <message>
        <source>%1 key file is invalid.  Do you want to rebuild the key?</source>
        <translation>Файл ключа %1 повреждён. Перестроить ключ?</translation>
    </message>
    <message>
        <source>Invalid Key!</source>
        <translation>Ключ повреждён!</translation>
    </message>
    <message>
        <source>Key Rebuild Error</source>
        <translation>Ошибка перестройки ключа</translation>
    </message>
    <message>
        <source>Error: (%1) repairing key for %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при восстановлении ключа %2. Нажмите ОК, чтобы завершить работу программы.</translation>
    </message>
    <message>
        <source>Error Rebuilding Key!</source>
        <translation>Ошибка перестройки ключа!</translation>
    </message>
    <message>
        <source>File Creation Error</source>
        <translation>Ошибка создания файла</translation>
    </message>
    <message>
        <source>Error: (%1) creating %2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при создании %2. Нажмите ОК, чтобы завершить работу программы.</translation>
    </message>
    <message>
        <source>File Creation Error!</source>
        <translation>Ошибка создания файла!</translation>
    </message>
    <message>
        <source>Error: (%1) opening created file:%2.  Press OK to end this application.</source>
        <translation>Ошибка (%1) при открытии созданного файла: %2. Нажмите ОК, чтобы завершить работу программы.</translation>
    </message>
    <message>
        <source>Record Insert Error</source>
        <translation>Ошибка добавления записи</translation>
    </message>
    <message>
        <source>An error was experienced during the update of record.  Error: %1.</source>
        <translation>При записи произошла ошибка. Ошибка: %1.</translation>
    </message>
    <message>
        <source>Record Update Error</source>
        <translation>Ошибка изменения записи</translation>
    </message>
    <message>
        <source>An error was experienced changing this record.  Do you want to try to save again?</source>
        <translation>При изменении этой записи произошла ошибка. Попробовать сохранить ещё раз?</translation>
    </message>
    <message>
        <source>Delete Operation Error</source>
        <translation>Ошибка удаления</translation>
    </message>
    <message>
        <source>An error (%1) was experienced when attempting to delete a record from the file %2.</source>
        <translation>При удалении записи из файла %2 произошла ошибка (%1).</translation>
    </message>
    <message>
        <source>An error was experienced deleting this record.  Do you want to try to save again?</source>
        <translation>При удалении этой записи произошла ошибка. Попробовать ещё раз?</translation>
    </message>
    <message>
        <source>File Access Error</source>
        <translation>Ошибка доступа к файлу</translation>
    </message>
    <message>
        <source>File (%1) could not be opened.  Error: %2.</source>
        <translation>Не удалось открыть файл (%1). Ошибка: %2.</translation>
    </message>
    <message>
        <source>Record Retrieval Error</source>
        <translation>Ошибка чтения записи</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to access a record from the %2 file.  Returning to previous window.</source>
        <translation>Ошибка (%1) при чтении записи из файла %2. Возврат в предыдущее окно.</translation>
    </message>
    <message>
        <source>View Open Error</source>
        <translation>Ошибка отбора</translation>
    </message>
    <message>
        <source>Error: (%1) attempting to open the current VIEW. Filter and Range Limits ignored.</source>
        <translation>Ошибка (%1) при открытии текущей выборки. Фильтр и границы диапазона не учитываются.</translation>
    </message>
    <message>
        <source>Record Was Not Updated</source>
        <translation>Запись не изменена</translation>
    </message>
    <message>
        <source>This record was changed by another station. Those changes will now be displayed. Use Ctrl+` to recall your changes.</source>
        <translation>Эту запись изменили на другом рабочем месте. Сейчас будут показаны эти изменения. Чтобы вернуть свои изменения, нажмите Ctrl+`.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Halt</source>
        <translation>Остановка</translation>
    </message>
</context>
<context>
    <name>lurm</name>
    <message>
        <source>Orders and documents of a wholesale bakery. The tables are those of DIR,
or of the working directory when no DIR is given, unless the variable
LURM_DATABASE or the settings name a database server.
</source>
        <translation>Заказы и документы оптовой пекарни. Таблицы берутся из каталога DIR,
а без DIR — из рабочего каталога, если только переменная LURM_DATABASE
или настройки не называют сервер базы данных.
</translation>
    </message>
    <message>
        <source>%1: no such directory</source>
        <translation>%1: нет такого каталога</translation>
    </message>
    <message>
        <source>%1: cannot enter the directory</source>
        <translation>%1: не удаётся войти в каталог</translation>
    </message>
</context>
<context>
    <name>lurm-admin</name>
    <message>
        <source>reset-password LOGIN: gives the user LOGIN a new password and switches the
user on, for an administrator who has forgotten theirs. The tables are those
of the data directory DIR (the working directory when none is given) or of
the database server at --database. The password is read from the terminal
without echo, or as one line from standard input.
</source>
        <translation>reset-password LOGIN: даёт пользователю LOGIN новый пароль и снова включает
его — для администратора, который забыл свой пароль. Таблицы — это таблицы
каталога данных DIR (рабочего каталога, если DIR не задан) или сервера базы
данных, заданного --database. Пароль читается с терминала без отображения
или одной строкой со стандартного ввода.
</translation>
    </message>
    <message>
        <source>the tables on this database server</source>
        <translation>таблицы на этом сервере базы данных</translation>
    </message>
    <message>
        <source>no password on standard input</source>
        <translation>на стандартном вводе нет пароля</translation>
    </message>
    <message>
        <source>New password: </source>
        <translation>Новый пароль: </translation>
    </message>
    <message>
        <source>The new password again: </source>
        <translation>Новый пароль ещё раз: </translation>
    </message>
    <message>
        <source>no password typed</source>
        <translation>пароль не введён</translation>
    </message>
    <message>
        <source>the two passwords differ</source>
        <translation>пароли не совпадают</translation>
    </message>
    <message>
        <source>%1: no such user</source>
        <translation>%1: такого пользователя нет</translation>
    </message>
    <message>
        <source>the password must have at least %1 characters</source>
        <translation>пароль должен быть не короче %1 знаков</translation>
    </message>
    <message>
        <source>the system could not hash the password</source>
        <translation>система не смогла зашифровать пароль</translation>
    </message>
    <message>
        <source>give either DIR or --database, not both</source>
        <translation>задайте либо DIR, либо --database, но не оба</translation>
    </message>
    <message>
        <source>%1: no such directory</source>
        <translation>%1: такого каталога нет</translation>
    </message>
    <message>
        <source>the password of %1 has been reset
</source>
        <translation>пароль пользователя %1 заменён
</translation>
    </message>
    <message>
        <source>%1: no such command</source>
        <translation>%1: такой команды нет</translation>
    </message>
</context>
<context>
    <name>lurm-backup</name>
    <message>
        <source>Writes a backup of the bakery&apos;s tables into the folder OUT, which must not exist
yet or be empty. For a data directory DIR: a copy of every table file, all as
they stood at one moment while stations go on working; restoring is copying
OUT back as the data directory. For a database server: its dump, made by
pg_dump as OUT/lurm.dump, which pg_restore reads. No password is given: it
comes from ~/.pgpass or the server&apos;s peer authentication.
</source>
        <translation>Записывает резервную копию таблиц пекарни в папку OUT, которой ещё не должно быть
или которая пуста. Для каталога данных DIR — копию каждого файла таблиц, всех
в одно и то же мгновение, пока рабочие места продолжают работу; восстановление —
копирование OUT обратно в каталог данных. Для сервера базы данных — его дамп,
сделанный pg_dump в OUT/lurm.dump, который читает pg_restore. Пароль не задаётся:
он берётся из ~/.pgpass или из peer-аутентификации сервера.
</translation>
    </message>
</context>
<context>
    <name>lurm-migrate</name>
    <message>
        <source>Copies every table of the data directory DIR into the empty database at the
address, in one transaction, and checks the record counts of each table.
A database that already holds the bakery&apos;s records is refused.
</source>
        <translation>Копирует все таблицы каталога данных DIR в пустую базу данных по адресу
в одной транзакции и сверяет число записей каждой таблицы. В базу данных,
где уже есть записи пекарни, копирование не выполняется.
</translation>
    </message>
</context>
<context>
    <name>lurm-web</name>
    <message>
        <source>Serves the ordering pages of the bakery&apos;s shops over HTTP at HOST:PORT, on the
tables of the data directory DIR (the working directory when none is given) or
of the database server at --database. Run it behind a reverse proxy that
terminates TLS; --insecure-http lets its cookies travel over plain HTTP, for a
test on this machine only.
</source>
        <translation>Отдаёт по HTTP на HOST:PORT страницы заявок магазинов пекарни, на таблицах
каталога данных DIR (текущего каталога, если он не указан) или сервера базы данных
из --database. Запускайте его за обратным прокси, завершающим TLS; --insecure-http
пускает его cookie по обычному HTTP — только для проверки на этой машине.
</translation>
    </message>
    <message>
        <source>the address to listen at</source>
        <translation>адрес, на котором принимать запросы</translation>
    </message>
    <message>
        <source>the tables on this database server</source>
        <translation>таблицы на этом сервере базы данных</translation>
    </message>
    <message>
        <source>cookies without Secure, for a local test</source>
        <translation>cookie без Secure, для проверки на этой машине</translation>
    </message>
    <message>
        <source>%1 is not a directory</source>
        <translation>%1 — это не каталог</translation>
    </message>
    <message>
        <source>--listen HOST:PORT is needed</source>
        <translation>нужен --listen HOST:PORT</translation>
    </message>
    <message>
        <source>%1: not HOST:PORT</source>
        <translation>%1: это не HOST:PORT</translation>
    </message>
    <message>
        <source>the tables cannot be opened</source>
        <translation>таблицы не открываются</translation>
    </message>
    <message>
        <source>cannot listen at %1</source>
        <translation>не удаётся принимать запросы на %1</translation>
    </message>
</context>
</TS>
